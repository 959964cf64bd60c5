/*
 * Holds what one tab shows and picks the title's colour and font by state; a change of either
 * emits changed(), which a tab bar showing the item uses to repaint.
 */
#include "TabBarItem.h"

#include "View.h"

namespace kit {

TabBarItem::TabBarItem(const QString& title, const QImage& image, int tag, QObject* parent)
    : QObject(parent), m_title(title), m_image(image), m_tag(tag),
      m_normalColor(QColor(146, 146, 146)), m_normalFont(systemFont(10)) {}

void TabBarItem::setTitleTextAttributes(const QColor& color, const QFont& font, bool selected) {
    if (selected) {
        m_selectedColor = color;
        m_selectedFont = font;
        // This flag alone marks the selected style as given; until then both getters return the
        // normal pair.
        m_hasSelected = true;
    } else {
        m_normalColor = color;
        m_normalFont = font;
        m_hasNormal = true;
    }
    emit changed();
}

QColor TabBarItem::titleColor(bool selected) const {
    if (selected && m_hasSelected) return m_selectedColor;
    return m_normalColor;
}

QFont TabBarItem::titleFont(bool selected) const {
    if (selected && m_hasSelected) return m_selectedFont;
    return m_normalFont;
}

} // namespace kit
