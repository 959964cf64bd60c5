/*
 * Paints equally wide tabs and reports which one a mouse release falls on. The items are held
 * through QPointer, so a deleted item leaves an empty slot and the others keep their positions. A
 * tap changes nothing here: its index goes to the tap handler, and the highlighted tab is whatever
 * setSelectedIndex() was last given.
 */
#include "TabBar.h"

#include "TabBarItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kit {

TabBar::TabBar(QWidget* parent) : View(QRectF(0, 0, 320, barHeight()), parent) {
    setObjectName(QStringLiteral("kitTabBar"));
}

void TabBar::setItems(const QList<TabBarItem*>& items) {
    // Old connections go first; an item in both lists would otherwise be connected twice, and a
    // dropped one would go on repainting the bar.
    for (auto& item : m_items)
        if (item) disconnect(item, nullptr, this, nullptr);
    m_items.clear();
    for (TabBarItem* item : items) {
        m_items << QPointer<TabBarItem>(item);
        if (item) connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

QList<TabBarItem*> TabBar::items() const {
    QList<TabBarItem*> out;
    // A deleted item comes out as null, which keeps list positions equal to tab indexes.
    for (const auto& item : m_items) out << item.data();
    return out;
}

void TabBar::setSelectedIndex(int index) {
    m_selected = index;
    update();
}

void TabBar::setBarTintColor(const QColor& color) {
    m_tint = color;
    update();
}

void TabBar::setBackgroundImage(const QImage& image) {
    m_background = image;
    update();
}

QRectF TabBar::itemRect(int index) const {
    if (m_items.isEmpty() || index < 0 || index >= m_items.size()) return {};
    const double w = frame().width() / double(m_items.size());
    return QRectF(index * w, 0, w, frame().height());
}

void TabBar::drawRect(QPainter& painter, const QRectF&) {
    const QRectF all(QPointF(0, 0), frame().size());
    if (!m_background.isNull()) painter.drawImage(all, m_background);
    else painter.fillRect(all, m_tint);
    painter.fillRect(QRectF(0, 0, all.width(), 0.5), QColor(0, 0, 0, 60));
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem* item = m_items[i];
        if (!item) continue;
        const bool selected = i == m_selected;
        const QRectF r = itemRect(i);
        QImage image = selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!image.isNull()) {
            // Works in logical size: 180 by 120 pixels at ratio 2 is 90 by 60, which is over 30
            // high and so is fitted to 30 by 20.
            QSizeF s = QSizeF(image.size()) / std::max(1.0, double(image.devicePixelRatio()));
            if (s.height() > 30) s.scale(30, 30, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.center().x() - s.width() / 2, r.top() + 4, s.width(), s.height()), image);
        }
        painter.setPen(item->titleColor(selected));
        painter.setFont(item->titleFont(selected));
        painter.drawText(QRectF(r.left(), r.bottom() - 16, r.width(), 14), Qt::AlignCenter, item->title());
    }
}

// Accepting the press is what makes Qt send the matching release to the bar.
void TabBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemRect(i).contains(event->position())) {
            if (m_onTap) m_onTap(i);
            break;
        }
    }
    event->accept();
}

} // namespace kit
