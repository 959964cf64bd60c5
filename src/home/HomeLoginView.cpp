/*
 * Lays out the head button and the white, shadowed welcome label in a strip 46 points high; the
 * home page supplies picture, text and tap action.
 */
#include "HomeLoginView.h"

#include "ui/Theme.h"

namespace home {

HomeLoginView::HomeLoginView(double width, QWidget* parent) : kit::View(parent) {
    // Leaves the page dots at the right free.
    setFrame(QRectF(0, 0, width - 60, 46));
    m_headButton = new kit::Button(QRectF(10, 4, 38, 38), this);
    m_headButton->setObjectName(QStringLiteral("homeHeadButton"));
    // Half of the 38 point side, which makes the button a circle.
    m_headButton->setCornerRadius(19);
    m_headButton->setClipsToBounds(true);
    m_headLabel = new kit::Label(QRectF(56, 14, frame().width() - 60, 18), this);
    m_headLabel->setFont(ui::theme::captionFont());
    m_headLabel->setTextColor(Qt::white);
    m_headLabel->setShadow(QColor(0, 0, 0), 2, QPointF(0, 1), 0.6);
    m_headLabel->setUserInteractionEnabled(false);
}

} // namespace home
