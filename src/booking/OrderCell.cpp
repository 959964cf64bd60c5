/*
 * Builds a one-line row with a label of fixed width and a value that is stretched to the row's
 * right edge at each layout.
 */
#include "OrderCell.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"

namespace booking {

OrderCell::OrderCell() : kit::TableViewCell(Style::Default, identifier()) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    m_titleLabel = new kit::Label(QRectF(0, 7, 80, 21), contentView());
    m_titleLabel->setFont(ui::theme::bodyFont());
    m_titleLabel->setTextColor(kit::rgb(49, 48, 49));
    m_contentLabel = new kit::Label(QRectF(84, 7, 216, 21), contentView());
    m_contentLabel->setFont(ui::theme::bodyFont());
    m_contentLabel->setTextColor(kit::rgb(161, 161, 161));
}

void OrderCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->frame().width();
    // A 300-wide row leaves 216 for the value; a row narrower than 84 gives 0 instead of a
    // negative width.
    m_contentLabel->setFrame(QRectF(84, 7, std::max(0.0, width - 84), 21));
}

} // namespace booking
