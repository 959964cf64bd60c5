#pragma once
// One question of the self-test on a card: its number, its text, and the
// buttons "是" and "否".

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QPointer>

namespace triage {

class SelfTestView;

class SelfTestViewDelegate {
public:
    virtual ~SelfTestViewDelegate() = default;
    virtual void selfTestViewDidTapBtnYesOrNO(SelfTestView* view, bool yes) = 0;
};

class SelfTestView : public kit::View {
    Q_OBJECT
public:
    explicit SelfTestView(const QRectF& frame, QWidget* parent = nullptr);

    // "n." in the number label, as wide as its text (at most 100); the
    // question's text follows it.
    void setNumber(unsigned long number);
    void setContent(const QString& content);

    kit::Label* lblNumber();
    kit::Label* lblContent();
    kit::Button* btnYes();
    kit::Button* btnNO();
    SelfTestViewDelegate* delegate = nullptr;   // not owned

private:
    kit::Button* makeButton(const QString& title, double x, bool yes);
    void placeContent();

    QPointer<kit::Label> m_lblNumber;
    QPointer<kit::Label> m_lblContent;
    QPointer<kit::Button> m_btnYes;
    QPointer<kit::Button> m_btnNO;
};

} // namespace triage
