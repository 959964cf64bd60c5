/*
 * Builds, lays out and paints one table row: selection and background fills at the back, a content
 * view with an image and two labels above them, an accessory at the right and a separator along
 * the bottom. Most setters store a value and then call layoutSubviews() for geometry or
 * updateSelectionLook() for the selected state. Mouse events go to m_table as press and release
 * reports, while the cell itself drops the highlight when the pointer leaves or the touch is
 * cancelled.
 */
#include "TableViewCell.h"

#include "TableView.h"

#include <QMouseEvent>
#include <QPainter>

namespace kit {

namespace {
constexpr double kCellMargin = 15;
constexpr double kAccessoryWidth = 33;
const QColor kSelectedGrey(217, 217, 217);
} // namespace

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : View(QRectF(0, 0, 320, 44), parent),
      m_style(style),
      m_reuseIdentifier(reuseIdentifier),
      m_contentView(new View),
      m_textLabel(new Label),
      m_detailLabel(new Label),
      m_imageView(new ImageView),
      m_separator(new View),
      m_defaultSelectedBackground(new View) {
    setBackgroundColor(Qt::white);
    m_defaultSelectedBackground->setBackgroundColor(kSelectedGrey);
    m_defaultSelectedBackground->setUserInteractionEnabled(false);
    View::addSubview(m_defaultSelectedBackground);
    m_defaultSelectedBackground->hide();
    View::addSubview(m_contentView);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    m_contentView->addSubview(m_detailLabel);
    m_separator->setBackgroundColor(QColor(200, 199, 204));
    m_separator->setUserInteractionEnabled(false);
    View::addSubview(m_separator);
    m_separator->hide();

    // Text and detail sizes by style: Subtitle 17 and 12, Value2 12 and 15, the others 17 and 17.
    m_textLabel->setFont(systemFont(style == Style::Value2 ? 12 : 17));
    m_detailLabel->setFont(systemFont(style == Style::Subtitle ? 12 : style == Style::Value2 ? 15 : 17));
    switch (style) {
    case Style::Default: m_detailLabel->hide(); break;
    case Style::Value1:
        m_detailLabel->setTextColor(QColor(142, 142, 147));
        m_detailLabel->setTextAlignment(Qt::AlignRight);
        break;
    case Style::Value2:
        m_textLabel->setTextColor(QColor(0, 122, 255));
        m_textLabel->setTextAlignment(Qt::AlignRight);
        break;
    case Style::Subtitle: break;
    }
    // Called from a constructor, so this class's version runs even when a subclass overrides it.
    layoutSubviews();
}

TableViewCell::~TableViewCell() = default;

// Covers only the built-in accessories: a 320 wide cell leaves 287 for content, or all 320 with
// None. An accessory view is measured in layoutSubviews() instead.
double TableViewCell::contentViewWidth(double cellWidth, AccessoryType type) {
    return type == AccessoryType::None ? cellWidth : cellWidth - kAccessoryWidth;
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    m_accessory = type;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget* view) {
    // Setting the same view again must stop here, or the view would be scheduled for deletion
    // while still in use.
    if (m_accessoryView == view) return;
    if (m_accessoryView) m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) View::addSubview(view);
    layoutSubviews();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    updateSelectionLook();
}

void TableViewCell::setSelectedBackgroundView(QWidget* view) {
    if (m_selectedBackground == view) return;
    if (m_selectedBackground) m_selectedBackground->deleteLater();
    m_selectedBackground = view;
    if (view) {
        View::insertSubviewBelow(view, m_contentView);
        // Presses on the fill must fall through to the cell, which handles the touch.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    layoutSubviews();
    updateSelectionLook();
}

void TableViewCell::setBackgroundView(QWidget* view) {
    if (m_backgroundView == view) return;
    if (m_backgroundView) m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (view) {
        View::addSubview(view);
        view->lower();
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    layoutSubviews();
}

void TableViewCell::setSeparatorInset(double left) {
    m_separatorInset = left;
    layoutSubviews();
}

// The second argument is ignored; the look changes at once.
void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    updateSelectionLook();
}

// Clears only the touch and selection state. Text, image and accessory keep their old values, so
// whoever reuses the cell must set them again.
void TableViewCell::prepareForReuse() {
    m_highlighted = false;
    m_selected = false;
    updateSelectionLook();
}

// Either flag turns the look on, and SelectionStyle::None suppresses it without clearing the
// flags. A custom background replaces the default grey one, so the two never show together.
void TableViewCell::updateSelectionLook() {
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    QWidget* custom = m_selectedBackground;
    if (custom) custom->setVisible(on);
    m_defaultSelectedBackground->setVisible(on && !custom);
    if (on) (custom ? custom : m_defaultSelectedBackground)->stackUnder(m_contentView);
    // Goes after stackUnder() so that the background view stays beneath the selection fill.
    if (m_backgroundView) m_backgroundView->lower();
    m_textLabel->setHighlighted(on);
    m_detailLabel->setHighlighted(on);
    m_imageView->setHighlighted(on);
    update();
}

void TableViewCell::setSeparatorShown(bool shown, const QColor& color) {
    m_separator->setBackgroundColor(color);
    m_separator->setVisible(shown);
    if (shown) m_separator->raise();
}

void TableViewCell::layoutSubviews() {
    const QSizeF size = frame().size();
    const bool hasAccessory = m_accessoryView || m_accessory != AccessoryType::None;
    double accessoryW = 0;
    if (m_accessoryView) {
        QSizeF a = m_accessoryView->size();
        if (auto* v = qobject_cast<View*>(m_accessoryView)) a = v->frame().size();
        // The accessory view touches the content edge: 51 wide in a 320 cell, it takes 66 with its
        // margin, so content ends at 254, where the view starts.
        accessoryW = a.width() + kCellMargin;
        QRectF r(size.width() - kCellMargin - a.width(), (size.height() - a.height()) / 2, a.width(), a.height());
        if (auto* v = qobject_cast<View*>(m_accessoryView)) v->setFrame(r);
        else m_accessoryView->setGeometry(r.toRect());
    } else {
        accessoryW = size.width() - contentViewWidth(size.width(), m_accessory);
    }
    const QRectF all(QPointF(0, 0), size);
    m_contentView->setFrame(QRectF(0, 0, size.width() - accessoryW, size.height()));
    for (QWidget* w : {static_cast<QWidget*>(m_defaultSelectedBackground), m_selectedBackground, m_backgroundView}) {
        if (!w) continue;
        if (auto* v = qobject_cast<View*>(w)) v->setFrame(all);
        else w->setGeometry(all.toRect());
    }
    m_separator->setFrame(QRectF(m_separatorInset, size.height() - 0.5, size.width() - m_separatorInset, 0.5));
    // Whole-pixel geometry set last, so the line is one pixel high on the bottom row: y 43 in a
    // cell 44 high.
    m_separator->setGeometry(int(m_separatorInset), int(size.height()) - 1,
                             int(size.width() - m_separatorInset), 1);

    const double contentW = m_contentView->frame().width();
    const double h = size.height();
    double x = kCellMargin;
    const Image img = m_imageView->image();
    if (!img.isNull()) {
        QSizeF s = img.size();
        // Only images taller than the row shrink, fitted into a square of the row height: 100 by
        // 50 becomes 44 by 22 in a row of 44, but 200 by 40 keeps its size.
        if (s.height() > h) s = s.scaled(QSizeF(h, h), Qt::KeepAspectRatio);
        m_imageView->setFrame(QRectF(x, (h - s.height()) / 2, s.width(), s.height()));
        m_imageView->show();
        x += s.width() + kCellMargin;
    } else {
        m_imageView->setFrame(QRectF(x, 0, 0, 0));
    }
    // Without an accessory the text keeps a right margin: at width 320 it runs from 15 to 305.
    // With a built-in one it may reach the content edge at 287.
    const double right = contentW - (hasAccessory ? 0 : kCellMargin);
    const double width = std::max(0.0, right - x);
    switch (m_style) {
    case Style::Default:
        m_textLabel->setFrame(QRectF(x, 0, width, h));
        break;
    case Style::Value1: {
        // The detail claims its width first and the text gets the rest less a gap of 8. With 290
        // available and a detail of 100, the detail starts at 205 and the text is 182 wide.
        const double detailW = std::min(width, m_detailLabel->sizeThatFits({}).width());
        m_detailLabel->setFrame(QRectF(right - detailW, 0, detailW, h));
        m_textLabel->setFrame(QRectF(x, 0, std::max(0.0, width - detailW - 8), h));
        break;
    }
    case Style::Value2: {
        // A fixed column of up to 67 lines up the details of different rows; without an image they
        // start at 88.
        const double labelW = std::min(width, 67.0);
        m_textLabel->setFrame(QRectF(x, 0, labelW, h));
        m_detailLabel->setFrame(QRectF(x + labelW + 6, 0, std::max(0.0, width - labelW - 6), h));
        break;
    }
    case Style::Subtitle: {
        // Needs fonts sized in pixels, since pixelSize() gives -1 for point sizes. Sizes 17 and 12
        // make lines of 22.1 and 15.6, so the pair starts at 3.15 in a row of 44; with no detail
        // the text alone is centred.
        const double th = m_textLabel->font().pixelSize() * 1.3;
        const double dh = m_detailLabel->text().isEmpty() ? 0 : m_detailLabel->font().pixelSize() * 1.3;
        const double top = (h - th - dh) / 2;
        m_textLabel->setFrame(QRectF(x, top, width, th));
        m_detailLabel->setFrame(QRectF(x, top + th, width, dh));
        break;
    }
    }
}

// Positions come from rect, so it must be the whole cell, not just a dirty part. At 320 by 44 the
// centre is (301, 22), right of the content view. Types other than Checkmark draw the chevron.
void TableViewCell::drawRect(QPainter& p, const QRectF& rect) {
    if (m_accessoryView || m_accessory == AccessoryType::None) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = rect.right() - kCellMargin - 4;
    const double cy = rect.center().y();
    if (m_accessory == AccessoryType::Checkmark) {
        QPen pen(QColor(0, 122, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(cx - 9, cy), QPointF(cx - 4, cy + 5), QPointF(cx + 4, cy - 6)}));
    } else {
        QPen pen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(cx - 3, cy - 6), QPointF(cx + 3, cy), QPointF(cx - 3, cy + 6)}));
    }
    p.restore();
}

void TableViewCell::cancelTouch() {
    // Later moves and the release are then ignored, so the table gets no cellReleased() for this
    // press.
    m_pressed = false;
    if (m_highlighted) setHighlighted(false, false);
}

void TableViewCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_table) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_table->cellPressed(this);
    event->accept();
}

void TableViewCell::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return event->ignore();
    // Leaving drops the highlight but not the press: a release back inside is still reported as
    // inside.
    if (!rect().contains(event->position().toPoint()) && m_highlighted) setHighlighted(false, false);
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) return event->ignore();
    // Cleared before the table is told, so the press is already over when its handler runs.
    m_pressed = false;
    const bool inside = rect().contains(event->position().toPoint());
    if (m_table) m_table->cellReleased(this, inside);
}

} // namespace kit
