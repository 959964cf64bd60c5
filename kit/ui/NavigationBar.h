#pragma once
// The bar of a navigation stack: 44 points under the 20-point status area,
// which it paints too. Shows the top screen's item: the title (painted) or
// its title view, and the left and right items' custom views. When the item
// has no left item, does not hide the back button and a screen lies under
// it, the bar shows the phone's back item in the left place: the back
// picture (a chevron in the tint colour, or the app's own picture) and the
// title of the screen below ("返回" when that has none or is too long).

#include "Image.h"
#include "NavigationItem.h"
#include "View.h"

#include <QImage>
#include <QPointer>
#include <functional>

namespace kit {

class Button;

class NavigationBar : public View {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    static constexpr double barHeight() { return 44.0; }
    // The status area above the bar.
    static constexpr double statusBarHeight() { return 20.0; }

    // Style.
    QColor titleColor() const { return m_titleColor; }
    QFont titleFont() const { return m_titleFont; }
    void setTitleTextAttributes(const QColor& color, const QFont& font);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    // The item shown (the top screen's); the bar does not own it.
    NavigationItem* item() const { return m_item; }
    void setItem(NavigationItem* item);
    // The title as shown: the item's title.
    QString title() const;

    // The back item. `below` is the item of the screen under the shown one
    // (nullptr: none); the action runs when the back item is tapped.
    void setBackItem(NavigationItem* below);
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    // The app's own back picture in place of the chevron (null: the chevron).
    Image backIndicatorImage() const { return m_backIndicator; }
    void setBackIndicatorImage(const Image& image);
    // The back item's view while it shows, else nullptr.
    Button* backItemView() const;

    // Paints the bar's background over `rect`, which spans status area and
    // bar (64 points high); used by the status area above the bar too.
    void paintBackground(QPainter& painter, const QRectF& rect) const;

    void layoutSubviews() override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void takeViews();
    void releaseViews();
    void updateBackItem();
    QWidget* leftView() const;

    QColor m_titleColor = Qt::black;
    QFont m_titleFont;
    QColor m_barTint = QColor(247, 247, 247);
    QColor m_tint;
    QImage m_backgroundImage;
    bool m_translucent = true;
    QPointer<NavigationItem> m_item;
    QPointer<NavigationItem> m_backItem;
    QMetaObject::Connection m_backItemConnection;
    Image m_backIndicator;
    std::function<void()> m_backAction;
    Button* m_backView = nullptr;   // owned by the bar
    QPointer<QWidget> m_left, m_right, m_titleView;
    QMetaObject::Connection m_itemConnection;
};

} // namespace kit
