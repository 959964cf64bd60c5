#include "CustomSelectionCell.h"

#include "kit/ui/Label.h"

namespace ui {

CustomSelectionCell::CustomSelectionCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setBackgroundColor(kit::rgb(235, 237, 240));
    contentView()->setBackgroundColor(kit::rgb(235, 237, 240));
}

kit::Label* CustomSelectionCell::titleLabel() {
    if (!m_titleLabel) {
        m_titleLabel = new kit::Label();
        m_titleLabel->setFont(kit::systemFont(15));
        m_titleLabel->setBackgroundColor(Qt::white);
        m_titleLabel->setCornerRadius(4);
        m_titleLabel->setBorderWidth(1);
        m_titleLabel->setBorderColor(kit::rgb(231, 232, 234));
        m_titleLabel->setClipsToBounds(true);
        contentView()->addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

void CustomSelectionCell::setTitleText(const QString& text) {
    titleLabel()->setText(QStringLiteral("  %1").arg(text));
}

void CustomSelectionCell::setSelected(bool selected, bool) {
    // Drawn on the title box only; the cell's own selection look stays off.
    m_chosen = selected;
    titleLabel()->setBorderColor(selected ? kit::rgb(225, 87, 133) : kit::rgb(231, 232, 234));
    titleLabel()->setBackgroundColor(selected ? kit::rgb(201, 231, 229) : QColor(Qt::white));
}

void CustomSelectionCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const QSizeF size = frame().size();
    titleLabel()->setFrame(QRectF(0, 10, size.width(), size.height() - 10));
}

} // namespace ui
