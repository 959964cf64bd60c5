#pragma once
// Registration, last step (S10020): the password. Registers the number with
// the checked code and the RSA-encrypted password, signs the new account in
// with the password's digest and opens real-name authentication (S30018).

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class FinishRegisterViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TextField* tfSetPwd() const { return m_tfSetPwd; }
    void setPwdBtnClicked();

private:
    void signIn(const QString& mobile, const QString& password);

    QPointer<kit::TextField> m_tfSetPwd;
    QPointer<kit::Button> m_setPwdButton;
};
