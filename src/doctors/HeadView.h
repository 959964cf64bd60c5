#pragma once
// The featured-department header of the appointment doctor list: title,
// picture, the first lines of the introduction and a detail button.

#include "kit/ui/View.h"

#include <QPointer>

namespace kit {
class Button;
class ImageView;
class Label;
}

class HeadView : public kit::View {
    Q_OBJECT
public:
    explicit HeadView(const QRectF& frame, QWidget* parent = nullptr);

    QPointer<kit::Label> titleLabel;
    QPointer<kit::ImageView> picImageView;
    QPointer<kit::Label> bodyLabel;
    QPointer<kit::Button> detailButton;
    QPointer<kit::Label> bodyLabelSL;
};
