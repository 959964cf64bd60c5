#pragma once
// The first step of changing the account's bound mobile number (S30025,
// title "绑定手机号"): the new number, 11 digits, handed to the SMS step
// S10038 as {"fromPageId": "S30025", "mobile"}. The field is empty each time
// the page shows.

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

#include <QPointer>

class ChangeMobileViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TextField* mobileTextField() const { return m_mobileTextField; }
    kit::Button* mBtn() const { return m_mBtn; }

    void commitBtnClick();

private:
    QPointer<kit::TextField> m_mobileTextField;
    QPointer<kit::Button> m_mBtn;
};
