#pragma once
// Password change of the signed-in account (S30009, title "修改密码"): the
// current password and a new one of 6 to 16 letters, digits or commas, sent
// encrypted; on success the settings page shows again a second later. The
// page starts empty on every visit.

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

#include <QPointer>

class AlterPwdViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    kit::TextField* oldPwdField() const { return m_oldField; }
    kit::TextField* newPwdField() const { return m_newField; }
    kit::Button* mBtn() const { return m_mBtn; }

    void rightBtnClicked();

protected:
    void resetForNewVisit() override;

private:
    void clearFields();

    QPointer<kit::TextField> m_oldField;
    QPointer<kit::TextField> m_newField;
    QPointer<kit::Button> m_mBtn;
};
