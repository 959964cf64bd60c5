/*
 * Builds the header's subviews once, with frames worked out in the constructor from the given
 * width. The subviews are public pointers, so the owner fills in the texts and the picture itself.
 */
#include "HeadView.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "ui/Theme.h"

HeadView::HeadView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBackgroundColor(Qt::white);
    const double w = frame.width();
    titleLabel = new kit::Label(QRectF(10, 5, w - 20, 20));
    titleLabel->setFont(ui::theme::boldBodyFont());
    addSubview(titleLabel);
    picImageView = new kit::ImageView(QRectF(10, 30, 60, 60));
    picImageView->setContentMode(kit::ContentMode::AspectFill);
    addSubview(picImageView);
    bodyLabel = new kit::Label(QRectF(80, 30, w - 90, 20));
    bodyLabel->setFont(ui::theme::detailFont());
    addSubview(bodyLabel);
    bodyLabelSL = new kit::Label(QRectF(80, 50, w - 90, 20));
    bodyLabelSL->setFont(ui::theme::detailFont());
    addSubview(bodyLabelSL);
    // In a header 320 wide the button spans 250 to 310, and its bottom at 90 lines up with the
    // picture's.
    detailButton = new kit::Button(QRectF(w - 70, 70, 60, 20));
    detailButton->setTitle(QStringLiteral("详情"));
    detailButton->setTitleColor(ui::theme::accent());
    detailButton->setTitleFont(ui::theme::detailFont());
    // Stays hidden until the owner shows it.
    detailButton->setHidden(true);
    addSubview(detailButton);
}
