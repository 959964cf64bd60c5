/*
 * Keeps a label and its value side by side, each sized to its text. The two setters fix widths and
 * left edges when the texts change, and layoutSubviews later moves only the tops.
 */
#include "OrderInfoCell.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/View.h"

#include <cmath>

namespace booking {

namespace {
double widthOf(const QString& text, const QFont& font) {
    // Rounded up so that a fraction of a point does not cut the last character: 61.2 becomes 62.
    return std::ceil(kit::TextMeasurer::shared().boundingSize(text, font, 1000, 20, kit::LineBreakMode::Clip).width());
}
} // namespace

OrderInfoCell::OrderInfoCell() : ui::CustomArrowCell(Style::Default, identifier()) {
    m_preLabel = new kit::Label(QRectF(10, 10, 80, 20), contentView());
    m_preLabel->setFont(kit::systemFont(15));
    m_preLabel->setTextColor(kit::rgb(49, 48, 49));
    m_contentLabel = new kit::Label(QRectF(100, 10, 180, 20), contentView());
    m_contentLabel->setFont(kit::systemFont(15));
    m_contentLabel->setTextColor(kit::rgb(161, 161, 161));
    setAccessoryType(AccessoryType::None);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
}

// The value's left edge depends on the label's width: a label 62 wide starting at 10 ends at 72,
// so the value moves to 82. The value keeps its width, so the setters may be called in either
// order.
void OrderInfoCell::setPreText(const QString& text) {
    QRectF pre = m_preLabel->frame();
    pre.setWidth(widthOf(text, m_preLabel->font()));
    m_preLabel->setFrame(pre);
    QRectF content = m_contentLabel->frame();
    content.moveLeft(pre.right() + 10);
    m_contentLabel->setFrame(content);
    m_preLabel->setText(text);
}

void OrderInfoCell::setContentText(const QString& text) {
    QRectF content = m_contentLabel->frame();
    content.setWidth(widthOf(text, m_contentLabel->font()));
    m_contentLabel->setFrame(content);
    m_contentLabel->setText(text);
}

void OrderInfoCell::layoutSubviews() {
    ui::CustomArrowCell::layoutSubviews();
    // Centres the 20-point labels: a row 40 high gives 10, a row 60 high gives 20.
    const double y = (contentView()->frame().height() - 20) / 2;
    QRectF pre = m_preLabel->frame();
    pre.moveTop(y);
    m_preLabel->setFrame(pre);
    QRectF content = m_contentLabel->frame();
    content.moveTop(y);
    m_contentLabel->setFrame(content);
}

} // namespace booking
