#pragma once
// The bar of a tab-bar controller: one item a tab, painted with its image
// and title in the state's colour and font. A tap selects through the
// controller's delegate.

#include "View.h"

#include <QPointer>
#include <functional>

namespace kit {

class TabBarItem;

class TabBar : public View {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    static constexpr double barHeight() { return 49.0; }

    void setItems(const QList<TabBarItem*>& items);
    QList<TabBarItem*> items() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    QColor barTintColor() const { return m_tint; }
    void setBarTintColor(const QColor& color);
    QImage backgroundImage() const { return m_background; }
    void setBackgroundImage(const QImage& image);

    // Frame of the item at `index` in the bar.
    QRectF itemRect(int index) const;
    // Called with the index of a tapped item.
    void setTapHandler(std::function<void(int)> handler) { m_onTap = std::move(handler); }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    QColor m_tint = QColor(247, 247, 247);
    QImage m_background;
    std::function<void(int)> m_onTap;
};

} // namespace kit
