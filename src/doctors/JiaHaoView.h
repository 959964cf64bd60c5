#pragma once
// The extra-slot panel of the expert doctor pages: the expert team's intake
// sentence, its disease requirement and the apply button "申请加号" (shown
// only while the doctor's slot state reads 0). Subviews are made when first
// read.

#include "models/ExpertTeam.h"

#include "kit/ui/View.h"

#include <QPointer>

namespace kit {
class Button;
class Label;
}

class JiaHaoView : public kit::View {
    Q_OBJECT
public:
    explicit JiaHaoView(const QRectF& frame, QWidget* parent = nullptr);

    kit::Label* titleLable();
    kit::Label* contentLabel();
    kit::Button* jiahaoBtn();

    // Fills and lays out the panel; a null team leaves it as it was. The
    // panel keeps its origin and width; its height ends 10 below the text.
    void setExpertTeam(const doctors::ExpertTeamPtr& team, const QVariant& haoyuanStatus);

private:
    QPointer<kit::Label> m_titleLable;
    QPointer<kit::Label> m_contentLabel;
    QPointer<kit::Button> m_jiahaoBtn;
};
