/*
 * Creates the panel's subviews on demand and fits the panel's height to its text. setExpertTeam
 * sets both texts, picks a text width that depends on whether the button is shown, measures the
 * texts at that width, stacks the labels and sets the panel's own height last. The getters make a
 * subview on the first call and return the same one later, so they can be read in any order.
 */
#include "JiaHaoView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

JiaHaoView::JiaHaoView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {}

kit::Label* JiaHaoView::titleLable() {
    if (!m_titleLable) {
        m_titleLable = new kit::Label(QRectF());
        m_titleLable->setNumberOfLines(0);
        m_titleLable->setLineBreakMode(kit::LineBreakMode::WordWrap);
        m_titleLable->setFont(kit::systemFont(14));
        addSubview(m_titleLable);
        m_titleLable->show();
    }
    return m_titleLable;
}

kit::Label* JiaHaoView::contentLabel() {
    if (!m_contentLabel) {
        m_contentLabel = new kit::Label(QRectF());
        m_contentLabel->setNumberOfLines(0);
        m_contentLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
        m_contentLabel->setFont(kit::systemFont(14));
        m_contentLabel->setTextColor(Qt::lightGray);
        addSubview(m_contentLabel);
        m_contentLabel->show();
    }
    return m_contentLabel;
}

kit::Button* JiaHaoView::jiahaoBtn() {
    if (!m_jiahaoBtn) {
        // Placed from the panel's width at the first read: with 320 it covers 260 to 310.
        m_jiahaoBtn = new kit::Button(QRectF(frame().width() - 60, 10, 50, 50));
        m_jiahaoBtn->setTitle(QStringLiteral("申请加号"));
        m_jiahaoBtn->setCornerRadius(5);
        m_jiahaoBtn->setClipsToBounds(true);
        m_jiahaoBtn->setBackgroundColor(Qt::lightGray);
        m_jiahaoBtn->setTitleColor(Qt::white);
        m_jiahaoBtn->setTitleFont(kit::systemFont(14));
        // Two characters a line: the title wraps over two lines.
        m_jiahaoBtn->titleLabel()->setNumberOfLines(2);
        m_jiahaoBtn->titleLabel()->setLineBreakMode(kit::LineBreakMode::CharWrap);
        m_jiahaoBtn->setTitleEdgeInsets(kit::EdgeInsets{0, 10, 0, 10});
        addSubview(m_jiahaoBtn);
        m_jiahaoBtn->show();
    }
    return m_jiahaoBtn;
}

void JiaHaoView::setExpertTeam(const doctors::ExpertTeamPtr& team, const QVariant& haoyuanStatus) {
    if (!team) return;
    const double width = frame().width();
    titleLable()->setText(QStringLiteral("%1专家团队将根据您的病情分配医生进行初诊").arg(kit::stringValue(team->teamName)));
    contentLabel()->setText(QStringLiteral("疾病要求: %1").arg(kit::stringValue(team->plusDemand)));
    const bool canApply = kit::intValue(haoyuanStatus) == 0;
    // With a width of 320 the text gets 240 beside the button, ending at 250 and so 10 before it,
    // or 300 when the button is hidden.
    const double textWidth = canApply ? width - 80 : width - 20;
    jiahaoBtn()->setHidden(!canApply);
    const auto& measure = kit::TextMeasurer::shared();
    // Measured with the label's own font and final width, and rounded up so that no fraction of a
    // line is cut off.
    const double titleHeight = std::ceil(measure.boundingSize(titleLable()->text(), titleLable()->font(), textWidth).height());
    const double contentHeight =
        std::ceil(measure.boundingSize(contentLabel()->text(), contentLabel()->font(), textWidth).height());
    titleLable()->setFrame(QRectF(10, 10, textWidth, titleHeight));
    // A title 34 high and a content text 17 high put the content at 44 to 61, which makes the
    // panel 71 high.
    contentLabel()->setFrame(QRectF(10, 10 + titleHeight, textWidth, contentHeight));
    QRectF f = frame();
    f.setHeight(contentLabel()->frame().bottom() + 10);
    setFrame(f);
}
