/*
 * Shows one navigation item by borrowing its custom views as child widgets and painting its title
 * between them. A change of item, of the item below or of the tint ends in takeViews, which swaps
 * the borrowed views, refreshes the back button, lays everything out and repaints. The items'
 * changed signals lead there too, so edits to a shown item appear by themselves. Borrowed views
 * are unparented again when they are replaced or the bar goes away, while the back button is the
 * bar's own.
 */
#include "NavigationBar.h"

#include "Button.h"
#include "NavigationItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
constexpr double kItemMargin = 8.0;
constexpr double kTitleGap = 6.0;
constexpr double kBackTitleRoom = 100.0;   // a longer title below shows as "返回"
const QColor kDefaultTint(0, 122, 255);

// The phone's back chevron, 13 by 21 points, drawn at two pixels a point.
Image chevron(const QColor& color) {
    // 26 by 42 pixels at scale 2 make 13 by 21 points. The round pen reaches 3 pixels beyond the
    // path, so the stroke runs from x = 2 to x = 23 and is not cut at the edges.
    QImage pixels(26, 42, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    path.moveTo(20, 4);
    path.lineTo(5, 21);
    path.lineTo(20, 38);
    p.drawPath(path);
    p.end();
    return Image(pixels, 2.0);
}

QSizeF sizeOf(QWidget* w) {
    if (auto* v = qobject_cast<View*>(w)) return v->frame().size();
    return QSizeF(w->size());
}

void place(QWidget* w, const QPointF& origin) {
    QSizeF s = sizeOf(w);
    // A View keeps fractional coordinates; a plain widget is rounded to whole pixels.
    if (auto* v = qobject_cast<View*>(w)) v->setFrame(QRectF(origin, s));
    else w->setGeometry(QRectF(origin, s).toRect());
}
} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : View(QRectF(0, 20, parent ? parent->width() : 320, barHeight()), parent),
      m_titleFont(boldSystemFont(17)) {
    setObjectName(QStringLiteral("kitNavigationBar"));
}

// Qt deletes a widget's children with it, so borrowed views must leave the bar first.
NavigationBar::~NavigationBar() { releaseViews(); }

void NavigationBar::setBackItem(NavigationItem* below) {
    if (below == m_backItem) return;
    if (m_backItemConnection) disconnect(m_backItemConnection);
    m_backItem = below;
    // A new title on the screen below has to reach the back button while this item is showing.
    if (below) m_backItemConnection = connect(below, &NavigationItem::changed, this, [this] { takeViews(); });
    takeViews();
}

void NavigationBar::setBackIndicatorImage(const Image& image) {
    m_backIndicator = image;
    takeViews();
}

Button* NavigationBar::backItemView() const {
    // isHidden() tells whether the button itself was hidden, so the answer does not depend on the
    // bar being on screen.
    return m_backView && !m_backView->isHidden() && !m_left ? m_backView : nullptr;
}

QWidget* NavigationBar::leftView() const {
    if (m_left) return m_left;
    return backItemView();
}

void NavigationBar::updateBackItem() {
    // A left view of the item's own takes precedence over the back button, so m_left must be up to
    // date before this runs.
    const bool shows = m_item && m_backItem && !m_left && !m_item->hidesBackButton();
    if (!shows) {
        if (m_backView) m_backView->hide();
        return;
    }
    // Made on first need, then kept and hidden or shown as items change.
    if (!m_backView) {
        m_backView = new Button(this);
        m_backView->setObjectName(QStringLiteral("kitBackItem"));
        m_backView->setContentEdgeInsets({0, 0, 0, 0});
        m_backView->setTitleEdgeInsets({0, 3, 0, -3});   // 6 points after the picture
        // The action is looked up at the moment of the tap, so it can be replaced or cleared after
        // the button exists.
        m_backView->addAction(ControlEvent::TouchUpInside, [this] {
            if (m_backAction) m_backAction();
        });
    }
    const QColor tint = m_tint.isValid() ? m_tint : kDefaultTint;
    m_backView->setImage(m_backIndicator.isNull() ? chevron(tint) : m_backIndicator);
    QString title = m_backItem->title();
    m_backView->setTitleFont(systemFont(17));
    // Measured in the same font the button was just given, so the limit applies to the width
    // really drawn.
    if (title.isEmpty() || QFontMetricsF(systemFont(17)).horizontalAdvance(title) > kBackTitleRoom)
        title = QStringLiteral("返回");
    m_backView->setTitle(title);
    m_backView->setTitleColor(tint);
    QColor pressed = tint;
    pressed.setAlphaF(0.3f);
    m_backView->setTitleColor(pressed, ControlState::Highlighted);
    QSizeF size = m_backView->sizeThatFits(QSizeF());
    // A measured size of 40 by 22 becomes 46 by 30. The origin set below is provisional;
    // layoutSubviews moves the button to its place.
    size.setWidth(size.width() + 6);
    m_backView->setFrame(QRectF(QPointF(0, 0), QSizeF(size.width(), std::max(size.height(), 30.0))));
    m_backView->show();
    m_backView->raise();
}

void NavigationBar::setTitleTextAttributes(const QColor& color, const QFont& font) {
    m_titleColor = color;
    m_titleFont = font;
    update();
}

void NavigationBar::setBarTintColor(const QColor& color) {
    m_barTint = color;
    update();
    // The status area above is a separate widget that paints with this bar's background, so the
    // parent is repainted to refresh it too.
    if (parentWidget()) parentWidget()->update();
}

void NavigationBar::setTintColor(const QColor& color) {
    m_tint = color;
    // The back button's picture and title colours are set in updateBackItem, so a plain repaint
    // would not show the new tint.
    takeViews();
}

void NavigationBar::setBackgroundImage(const QImage& image) {
    m_backgroundImage = image;
    update();
    if (parentWidget()) parentWidget()->update();
}

void NavigationBar::setItem(NavigationItem* item) {
    if (item == m_item) {
        takeViews();
        return;
    }
    // Gives the old item's views back while m_item still refers to it, before the new item's views
    // are taken.
    releaseViews();
    if (m_itemConnection) disconnect(m_itemConnection);
    m_item = item;
    if (item) {
        m_itemConnection = connect(item, &NavigationItem::changed, this, [this] { takeViews(); });
    }
    takeViews();
}

QString NavigationBar::title() const { return m_item ? m_item->title() : QString(); }

// Views of the shown item become the bar's children; views the item no
// longer holds are handed back.
void NavigationBar::takeViews() {
    QWidget* left = m_item && m_item->leftBarButtonItem() ? m_item->leftBarButtonItem()->customView() : nullptr;
    QWidget* right = m_item && m_item->rightBarButtonItem() ? m_item->rightBarButtonItem()->customView() : nullptr;
    QWidget* titleView = m_item ? m_item->titleView() : nullptr;
    auto swap = [this](QPointer<QWidget>& slot, QWidget* now) {
        // A view that has meanwhile been given another parent is left alone; only the reference to
        // it is dropped.
        if (slot && slot != now && slot->parentWidget() == this) {
            slot->hide();
            slot->setParent(nullptr);
        }
        slot = now;
        if (now) {
            if (now->parentWidget() != this) now->setParent(this);
            // Changing a widget's parent hides it, so it must be shown again.
            now->show();
            now->raise();
        }
    };
    swap(m_left, left);
    swap(m_right, right);
    swap(m_titleView, titleView);
    // Order matters: the back button depends on m_left, and the layout needs the button's final
    // size.
    updateBackItem();
    layoutSubviews();
    update();
}

void NavigationBar::releaseViews() {
    for (QPointer<QWidget>* slot : {&m_left, &m_right, &m_titleView}) {
        if (*slot && (*slot)->parentWidget() == this) {
            (*slot)->hide();
            (*slot)->setParent(nullptr);
        }
        *slot = nullptr;
    }
}

void NavigationBar::layoutSubviews() {
    const double w = frame().width();
    const double h = frame().height();
    if (QWidget* left = leftView()) {
        QSizeF s = sizeOf(left);
        place(left, QPointF(kItemMargin, (h - s.height()) / 2));
    }
    if (m_right) {
        QSizeF s = sizeOf(m_right);
        // In a bar 320 wide and 44 high, a view of 60 by 30 lands at x = 252, y = 7.
        place(m_right, QPointF(w - kItemMargin - s.width(), (h - s.height()) / 2));
    }
    if (m_titleView) {
        QSizeF s = sizeOf(m_titleView);
        place(m_titleView, QPointF((w - s.width()) / 2, (h - s.height()) / 2));
    }
}

void NavigationBar::paintBackground(QPainter& painter, const QRectF& rect) const {
    if (!m_backgroundImage.isNull()) {
        painter.drawImage(rect, m_backgroundImage);
        return;
    }
    QColor c = m_barTint;
    // Any transparency in the tint is dropped, so the background is opaque.
    c.setAlpha(255);
    painter.fillRect(rect, c);
}

void NavigationBar::drawRect(QPainter& painter, const QRectF&) {
    const double w = frame().width();
    const double h = frame().height();
    // The background spans the status area above the bar as well.
    paintBackground(painter, QRectF(0, -frame().y(), w, h + frame().y()));
    if (m_titleView || !m_item || m_item->title().isEmpty()) return;
    QWidget* left = leftView();
    double leftEdge = left ? kItemMargin + sizeOf(left).width() + kTitleGap : kItemMargin;
    double rightEdge = m_right ? w - kItemMargin - sizeOf(m_right).width() - kTitleGap : w - kItemMargin;
    // Centred on the bar while it fits between the items.
    double room = std::max(0.0, 2 * std::min(w / 2 - leftEdge, rightEdge - w / 2));
    QFontMetricsF fm(m_titleFont);
    // Elides against the full space between the items; the maximum with room only matters when the
    // items overlap, where it prevents a negative width.
    QString text = fm.elidedText(m_item->title(), Qt::ElideRight, std::max(room, rightEdge - leftEdge));
    double textWidth = fm.horizontalAdvance(text);
    QRectF box;
    if (textWidth <= room) box = QRectF((w - room) / 2, 0, room, h);
    else box = QRectF(leftEdge, 0, rightEdge - leftEdge, h);
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColor);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace kit
