/*
 * Draws a row of titled segments, keeps at most one selected, and turns a press and release on the
 * same segment into a selection. No geometry is stored: painting and hit testing both go through
 * rectForSegment, which works from the current frame and the fixed widths, so they agree after a
 * resize. A release leads to tapSegment, which sets the index, lets the index observers run and
 * only then sends the action. Observers may delete the control, so both steps watch it through a
 * QPointer.
 */
#include "SegmentedControl.h"

#include "TextMeasurer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kit {

// Gives each segment 40 of width, and an empty list the width of one: three items start at 120 by
// 29, none at 40 by 29.
SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : Control(QRectF(0, 0, 40.0 * std::max<qsizetype>(1, items.size()), 29), parent), m_items(items), m_font(systemFont(13)) {}

void SegmentedControl::setTitleForSegment(const QString& title, int index) {
    if (index < 0 || index >= m_items.size()) return;
    m_items[index] = title;
    update();
}

void SegmentedControl::insertSegment(const QString& title, int index) {
    // An index beyond either end is clamped, not refused: with 3 segments, 10 appends and -2
    // inserts at the front.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), title);
    update();
}

void SegmentedControl::removeAllSegments() {
    m_items.clear();
    // Fixed widths are keyed by index, so any left here would apply to the segments inserted next.
    m_widths.clear();
    m_selected = kNoSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    m_selected = (index >= 0 && index < m_items.size()) ? index : kNoSegment;
    update();
    QPointer<SegmentedControl> self(this);
    // Looping over a copy lets an observer add or remove observers; such changes count from the
    // next set. The copy also outlives the control if an observer deletes it.
    const auto observers = m_observers;
    for (const auto& fn : observers) {
        if (!self) return;
        // Reads the member afresh for each observer, so if one sets another index, those after it
        // get the newer value.
        fn(m_selected);
    }
}

int SegmentedControl::addIndexObserver(std::function<void(int)> observer) {
    const int id = m_nextObserver++;
    m_observers.insert(id, std::move(observer));
    return id;
}

void SegmentedControl::removeIndexObserver(int id) { m_observers.remove(id); }

void SegmentedControl::tapSegment(int index) {
    if (!isEnabled() || index < 0 || index >= m_items.size()) return;
    // Must be read before the index is overwritten. A tap on the selected segment still runs the
    // index observers.
    const bool changed = index != m_selected;
    QPointer<SegmentedControl> self(this);
    setSelectedSegmentIndex(index);
    if (self && changed) sendActions(ControlEvent::ValueChanged);
}

void SegmentedControl::setTitleColor(const QColor& color, ControlState state) {
    m_titleColors.insert(state, color);
    update();
}

void SegmentedControl::setTitleFont(const QFont& font) {
    m_font = font;
    update();
}

void SegmentedControl::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

void SegmentedControl::setBackgroundImage(const Image& image, ControlState state) {
    m_backgrounds.insert(state, image);
    update();
}

void SegmentedControl::setDividerImage(const Image& image) {
    m_divider = image;
    update();
}

void SegmentedControl::setWidthForSegment(double width, int index) {
    if (width <= 0) m_widths.remove(index);
    else m_widths.insert(index, width);
    update();
}

double SegmentedControl::widthForSegment(int index) const { return m_widths.value(index, 0); }

QRectF SegmentedControl::rectForSegment(int index) const {
    const int n = int(m_items.size());
    if (index < 0 || index >= n) return {};
    double fixed = 0;
    int flexible = 0;
    for (int i = 0; i < n; ++i) {
        if (m_widths.contains(i)) fixed += m_widths[i];
        else ++flexible;
    }
    // Segments without a fixed width split what is left: in a frame 320 wide with one of three
    // segments fixed at 80, the others get 120 each. Fixed widths wider than the frame leave a
    // share of 0, never a negative one.
    const double share = flexible ? std::max(0.0, frame().width() - fixed) / flexible : 0;
    double x = 0;
    for (int i = 0; i < index; ++i) x += m_widths.value(i, share);
    return QRectF(x, 0, m_widths.value(index, share), frame().height());
}

QSizeF SegmentedControl::sizeThatFits(const QSizeF&) const {
    double w = 0;
    for (int i = 0; i < m_items.size(); ++i)
        w += m_widths.value(i, TextMeasurer::shared().singleLineSize(m_items[i], m_font).width() + 19);
    return QSizeF(w, frame().height() > 0 ? frame().height() : 29);
}

// QRectF::contains() includes the edges and the first match wins, so a point on a shared border
// belongs to the left segment.
int SegmentedControl::segmentAt(const QPointF& p) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (rectForSegment(i).contains(p)) return i;
    return -1;
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) return event->ignore();
    m_pressed = segmentAt(event->position());
    event->accept();
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    const int at = segmentAt(event->position());
    const int pressed = m_pressed;
    // Cleared before tapSegment() so that code run by the tap no longer finds a pressed segment.
    m_pressed = -1;
    if (at >= 0 && at == pressed) tapSegment(at);
    update();
}

void SegmentedControl::drawRect(QPainter& p, const QRectF& rect) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One background image, for whichever state, turns off both the outline and the plain divider
    // lines.
    const bool custom = !m_backgrounds.isEmpty();
    if (!custom) {
        p.setPen(QPen(m_tint, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF r = rectForSegment(i);
        // Kept apart from the state: a disabled control uses the Disabled look throughout, yet its
        // selected segment can still get the tint fill below.
        const bool selected = i == m_selected;
        // A pressed segment other than the selected one shows its pressed
        // look until the finger lifts.
        const ControlState state = !isEnabled()     ? ControlState::Disabled
                                   : selected         ? ControlState::Selected
                                   : i == m_pressed   ? ControlState::Highlighted
                                                      : ControlState::Normal;
        const Image bg = m_backgrounds.value(state, m_backgrounds.value(ControlState::Normal));
        if (!bg.isNull()) bg.draw(p, r);
        else if (selected) {
            QPainterPath path;
            // Clips to the outline's shape, so the fill of an end segment follows the rounded
            // corners.
            path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.save();
            p.setClipPath(path);
            p.fillRect(r, m_tint);
            p.restore();
        }
        QColor color = m_titleColors.value(state, m_titleColors.value(ControlState::Normal));
        if (!color.isValid()) color = selected ? QColor(Qt::white) : m_tint;
        p.setPen(color);
        p.setFont(m_font);
        p.drawText(r, Qt::AlignCenter, m_items[i]);
        // Each segment after the first draws the divider on its left edge, so it lies over the
        // neighbour already painted.
        if (i > 0) {
            if (!m_divider.isNull()) m_divider.draw(p, QRectF(r.left() - m_divider.size().width() / 2, 0,
                                                              m_divider.size().width(), rect.height()));
            else if (!custom) {
                p.setPen(QPen(m_tint, 1));
                p.drawLine(QPointF(r.left(), 0), QPointF(r.left(), rect.height()));
            }
        }
    }
    p.restore();
}

} // namespace kit
