/*
 * Draws a row of page dots, or a page number when the row is too wide for the parent, and turns
 * taps into page steps. The page count decides the row's width, and from that follow both the
 * choice of display and the widget's geometry. The geometry may be larger than the frame, so
 * drawing and hit testing work from the frame's centre, converted to widget coordinates.
 */
#include "PageControl.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace kit {

namespace {
constexpr double kDot = 7;
constexpr double kGap = 9;
// The text "n / N" and the room kept free either side of a row of dots.
constexpr double kNumberFont = 13;
constexpr double kEdgeRoom = 10;
} // namespace

PageControl::PageControl(QWidget* parent) : Control(QRectF(0, 0, 0, 37), parent) {}

void PageControl::setNumberOfPages(int pages) {
    m_pages = std::max(0, pages);
    // Keeps the current page valid when the count shrinks: on page 4 of 5, a new count of 3 moves
    // it to 2. With no pages it rests at 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    updateHidden();
    fitDrawingArea();
    update();
}

bool PageControl::event(QEvent* event) {
    const bool handled = Control::event(event);
    // The geometry depends on the frame and on the parent's width, so it is worked out again when
    // the control moves, changes size or gets another parent.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::ParentChange)
        fitDrawingArea();
    return handled;
}

double PageControl::roomForDots() const {
    // The view the control lies on, less a margin at either edge; without
    // one, any row fits.
    const QWidget* holder = parentWidget();
    return holder ? holder->width() - 2 * kEdgeRoom : std::numeric_limits<double>::max();
}

bool PageControl::showsPageNumber() const { return sizeForNumberOfPages(m_pages).width() > roomForDots(); }

QString PageControl::pageNumberText() const {
    if (!showsPageNumber()) return {};
    return QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_pages);
}

void PageControl::fitDrawingArea() {
    // The frame, grown about its centre to hold the row of dots (one pixel
    // of room for the smoothed edges) or the page number.
    const QRectF f = frame();
    // Measured with the page count on both sides of the slash, so the width does not change as the
    // current page does.
    const double content = showsPageNumber() ? QFontMetricsF(systemFont(kNumberFont)).horizontalAdvance(
                                                   QStringLiteral("%1 / %1").arg(m_pages)) + 8
                                             : sizeForNumberOfPages(m_pages).width() + 2;
    const double w = std::max(f.width(), content);
    const double h = std::max(f.height(), showsPageNumber() ? kNumberFont + 6 : kDot + 2);
    const QRect area = QRectF(f.center().x() - w / 2, f.center().y() - h / 2, w, h).toAlignedRect();
    // setGeometry() raises move and resize events that lead back here through event(); the
    // comparison ends that loop once the area fits.
    if (geometry() != area) setGeometry(area);
}

void PageControl::setCurrentPage(int page) {
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides) {
    m_hidesForSingle = hides;
    updateHidden();
}

void PageControl::updateHidden() {
    if (m_hidesForSingle) setHidden(m_pages <= 1);
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    m_dot = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    m_currentDot = color;
    update();
}

QSizeF PageControl::sizeForNumberOfPages(int pages) const {
    // Gaps lie only between dots: 5 pages take 5 * 7 + 4 * 9 = 71. On a parent 91 wide the room is
    // 71 and the dots fit; on one 90 wide it is 70 and the number shows.
    return QSizeF(pages > 0 ? pages * kDot + (pages - 1) * kGap : 0, 37);
}

void PageControl::drawRect(QPainter& p, const QRectF& rect) {
    if (m_pages <= 0 || (m_hidesForSingle && m_pages == 1)) return;
    Q_UNUSED(rect);
    // Centred on the frame, whatever room the widget has around it.
    const QPointF centre = frame().center() - QPointF(geometry().topLeft());
    if (showsPageNumber()) {
        p.save();
        p.setFont(systemFont(kNumberFont));
        p.setPen(m_currentDot);
        p.drawText(QRectF(centre.x() - width() / 2.0, centre.y() - kNumberFont, width(), 2 * kNumberFont),
                   Qt::AlignCenter, pageNumberText());
        p.restore();
        return;
    }
    const double total = sizeForNumberOfPages(m_pages).width();
    double x = centre.x() - total / 2;
    const double y = centre.y() - kDot / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentDot : m_dot);
        p.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kGap;
    }
    p.restore();
}

void PageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || m_pages <= 1) return;
    // The frame's centre splits the control, not the widget's, since rounding to whole pixels can
    // set the two apart.
    const double centreX = frame().center().x() - geometry().left();
    const int next = event->position().x() < centreX ? m_current - 1 : m_current + 1;
    // A tap past the first or last page changes nothing and sends no action.
    if (next < 0 || next >= m_pages) return;
    setCurrentPage(next);
    // Sent only for taps; setCurrentPage() called from code stays silent.
    sendActions(ControlEvent::ValueChanged);
}

} // namespace kit
