#pragma once
// The sign-in page (S10017): login id and password; the password leaves the
// page only as its MD5 digest. Leaves through the router's back action once
// the session holds a token; its bar button opens registration, "忘记密码?"
// password recovery.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class LoginViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;

    kit::TextField* tfLoginId() const { return m_tfLoginId; }
    kit::TextField* tfPasswd() const { return m_tfPasswd; }
    kit::Button* forgotPwdbutton() const { return m_forgotPwdbutton; }

    void registerBtnClicked();
    void showFindPasswordView();
    void loginBtnClicked();

    bool textFieldShouldClear(kit::TextField*) override { return true; }

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    QPointer<kit::TextField> m_tfLoginId;
    QPointer<kit::TextField> m_tfPasswd;
    QPointer<kit::Button> m_forgotPwdbutton;
    QPointer<kit::Button> m_loginButton;
};
