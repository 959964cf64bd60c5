/*
 * Draws a choice as a bordered title box on a tinted cell. The box is built on first use, and
 * text, selection and layout all reach it through the same getter, so they may come in any order.
 */
#include "CustomSelectionCell.h"

#include "Theme.h"

#include "kit/ui/Label.h"

namespace ui {

CustomSelectionCell::CustomSelectionCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setBackgroundColor(theme::choiceBackground());
    contentView()->setBackgroundColor(theme::choiceBackground());
}

kit::Label* CustomSelectionCell::titleLabel() {
    if (!m_titleLabel) {
        m_titleLabel = new kit::Label();
        m_titleLabel->setFont(theme::bodyFont());
        m_titleLabel->setBackgroundColor(Qt::white);
        m_titleLabel->setCornerRadius(4);
        m_titleLabel->setBorderWidth(1);
        m_titleLabel->setBorderColor(theme::hairline());
        m_titleLabel->setClipsToBounds(true);
        contentView()->addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

void CustomSelectionCell::setTitleText(const QString& text) {
    titleLabel()->setText(QStringLiteral("  %1").arg(text));
}

// The base setSelected() is not called; the choice lives in m_chosen, which isChosen() reports.
void CustomSelectionCell::setSelected(bool selected, bool) {
    // Drawn on the title box only; the cell's own selection look stays off.
    m_chosen = selected;
    titleLabel()->setBorderColor(selected ? theme::accent() : theme::hairline());
    titleLabel()->setBackgroundColor(selected ? theme::selectedFill() : QColor(Qt::white));
}

void CustomSelectionCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = frame().size();
    // The 10 left free on top separates the boxes of neighbouring rows: a row 54 high gets a box
    // 44 high, starting at 10.
    titleLabel()->setFrame(QRectF(0, 10, size.width(), size.height() - 10));
}

} // namespace ui
