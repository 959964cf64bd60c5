/*
 * Shows one line of text in a row, with a label made on the first call and reused afterwards.
 */
#include "NavigationDefaultCell.h"

#include "ui/Theme.h"

namespace home {

NavigationDefaultCell::NavigationDefaultCell(const QString& reuseIdentifier, const QSizeF& size)
    : kit::TableViewCell(kit::TableViewCell::Style::Default, reuseIdentifier) {
    setFrame(QRectF(QPointF(0, 0), size));
}

void NavigationDefaultCell::setNameLabelWithText(const QString& text) {
    if (!m_nameLabel) {
        const double W = frame().width(), H = frame().height();
        // The 25-high label is centred in the frame: in a row 60 high it starts at 17.5.
        m_nameLabel = new kit::Label(QRectF(10, (H - 25) / 2, W - 20, 25), contentView());
        m_nameLabel->setFont(ui::theme::bodyFont());
        m_nameLabel->setUserInteractionEnabled(false);
    }
    m_nameLabel->setText(text);
}

} // namespace home
