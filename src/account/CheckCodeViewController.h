#pragma once
// Registration, first step (S10018): the mobile number that becomes the
// login id; asks the back-end to text it a code, then opens S10019 with
// {"mobile", "zhuce"}.

#include "app/PMViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>

class CheckCodeViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    kit::TextField* tfMobilePhone() const { return m_tfMobilePhone; }
    void getCodeBtnClicked();

private:
    QPointer<kit::TextField> m_tfMobilePhone;
    QPointer<kit::Button> m_getCodeButton;
};
