#pragma once
// The SMS step for a mobile number, in two modes chosen by the parameters.
//
// The account's own number (S10038, opened by S30025 with {"fromPageId":
// "S30025", "mobile"}, title "修改手机号"): a code of type 3 goes to the new
// number as soon as the page is pushed; the typed code changes the account's
// bound mobile, after which the user is signed out and taken to the sign-in
// page (back page the home page), and told so: a person who left the page in
// the moment before still gets the sign-in page and the message. A failed
// change goes back to S30025 with its reason. "提交验证码" takes no taps from
// the tap until then.
//
// A patient's number (S10045, opened by a record patient chooser with
// {"contact", "verifyType": 1, "nextPageId"} after it had a code sent to the
// patient's mobile): the typed code is checked with the back-end ({mobile,
// checkCode}) and then "nextPageId" opens with {"contact"}, its back page
// being the chooser this page was given as its own; without "nextPageId" the
// page goes back. This mode never changes the account.

#include "app/PMViewController.h"
#include "session/Contact.h"
#include "ui/VTTimerActionView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <QPointer>

class VerifyContantViewController : public app::PMViewController {
    Q_OBJECT
public:
    enum class Mode { None, AccountMobile, PatientMobile };

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    Mode mode() const { return m_mode; }
    QString mobileNo() const { return m_mobileNo; }
    session::ContactPtr targetContact() const { return m_targetContact; }
    kit::Label* tipsLabel() const { return m_tipsLabel; }
    kit::TextField* textFiled() const { return m_textFiled; }
    kit::Button* button() const { return m_button; }
    ui::VTTimerActionView* resendActionView() const { return m_resendActionView; }

    void commitVerificationCode();

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    // Reads the mode, the number and the patient from the parameters.
    void takeParameters();
    // The countdown from 60; with `sendNow` the code request runs at once.
    void startCountdown(bool sendNow);
    void requestCode();
    void changeAccountMobile(const QString& code);
    void checkPatientCode(const QString& code);

    Mode m_mode = Mode::None;
    QString m_mobileNo;
    session::ContactPtr m_targetContact;
    QPointer<kit::Label> m_tipsLabel;
    QPointer<kit::TextField> m_textFiled;
    QPointer<kit::Button> m_button;
    QPointer<ui::VTTimerActionView> m_resendActionView;
};
