#pragma once
// Password recovery (S10029): one field and one button in two phases, the
// button's tag telling which: 0 asks for a code to the typed mobile number,
// 1 checks the typed code and opens the reset page (S10036) with
// {"checkCode", "mobile"}. A 60-second resend countdown runs in phase 1.

#include "app/PMViewController.h"
#include "ui/VTTimerActionView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class FindPasswordViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void goBack() override;

    kit::Label* tipsLabel() const { return m_tipsLabel; }
    kit::TextField* textFiled() const { return m_textFiled; }
    kit::Button* button() const { return m_button; }
    QString mobile() const { return m_mobile; }
    ui::VTTimerActionView* resendActionView() const { return m_resendActionView; }

    void reSetViews();
    void getVerificationCode();
    void resendMessage();

    // Phase 1: at most six characters (a line break always passes).
    bool textFieldShouldChange(kit::TextField* field, const kit::TextRange& range, const QString& replacement) override;

private:
    void requestCode();
    void checkCode();
    void resendCode();
    // The code phase: tip, empty field, "提交验证码".
    void showCodePhase();

    QPointer<kit::Label> m_tipsLabel;
    QPointer<kit::TextField> m_textFiled;
    QPointer<kit::Button> m_button;
    QPointer<ui::VTTimerActionView> m_resendActionView;
    QString m_mobile;
};
