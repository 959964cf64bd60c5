#pragma once
// The order's SMS step (S10056, "验证手机"): asks the back-end to send the
// order's check code to the patient (the opener's "params" as the body) each
// time it is shown, counts 60 s before a resend, and hands the typed code to
// the opener's "block". It neither submits nor opens anything itself.
//
// "block" is called with {code (text), done (a block without arguments)};
// the opener calls `done` when its submission has its reply. Until then the
// submit button is off, so one code is on its way at a time.

#include "app/PMViewController.h"
#include "ui/VTTimerActionView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace net {
class VerifyCodeTask;
}

namespace booking {

class SubmitOrderVerifyCodeViewController : public app::PMViewController {
    Q_OBJECT
public:
    SubmitOrderVerifyCodeViewController();
    ~SubmitOrderVerifyCodeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The number for the tip: its first three characters, "****", then the
    // four from the eighth on, as far as the number has them.
    static QString maskedMobile(const QString& mobile);

    void commitVerificationCode();
    void sendCode();

    kit::Label* tipLabel() const { return m_tipLabel; }
    kit::TextField* codeField() const { return m_codeField; }
    kit::Button* submitButton() const { return m_submitButton; }
    ui::VTTimerActionView* resendActionView() const { return m_resendActionView; }
    QVariantMap params() const { return m_params; }

private:
    void setWaiting(bool waiting);

    QString m_mobile;
    QVariantMap m_params;
    QVariant m_getCheckCodeBlock;
    bool m_waiting = false;
    std::unique_ptr<net::VerifyCodeTask> m_codeTask;
    QPointer<kit::Label> m_tipLabel;
    QPointer<kit::TextField> m_codeField;
    QPointer<kit::Button> m_submitButton;
    QPointer<ui::VTTimerActionView> m_resendActionView;
};

} // namespace booking
