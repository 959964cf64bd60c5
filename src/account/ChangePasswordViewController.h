#pragma once
// Password reset after recovery (S10036, parameters "checkCode" and
// "mobile"): the new password twice; a reset the back-end accepts opens the
// sign-in page.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class ChangePasswordViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TextField* modifyTextField() const { return m_modifyTextField; }
    kit::TextField* confirmTextField() const { return m_confirmTextField; }
    void commitNewPassword();

private:
    QPointer<kit::TextField> m_modifyTextField;
    QPointer<kit::TextField> m_confirmTextField;
    QPointer<kit::Button> m_doneButton;
};
