#pragma once
// Registration, second step (S10019): the SMS code sent to the number of
// S10018, with a 60-second resend countdown; a code the back-end accepts is
// added to the page's parameters as "verifyCode" and they go on to S10020.

#include "app/PMViewController.h"
#include "ui/VTTimerActionView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <memory>

class CheckRegisterCodeTask;

class SubmitCodeViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    SubmitCodeViewController();
    ~SubmitCodeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    QString mobile() const { return m_mobile; }
    kit::Label* lblTips() const { return m_lblTips; }
    kit::TextField* tfCheckCode() const { return m_tfCheckCode; }
    ui::VTTimerActionView* resendActionView() const { return m_resendActionView; }

    void submitCodeBtnClicked();
    void resendCode();

    // At most six characters (a line break always passes).
    bool textFieldShouldChange(kit::TextField* field, const kit::TextRange& range, const QString& replacement) override;

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    QString m_mobile;
    QPointer<kit::Label> m_lblTips;
    QPointer<kit::TextField> m_tfCheckCode;
    QPointer<kit::Button> m_submitButton;
    QPointer<ui::VTTimerActionView> m_resendActionView;
    std::unique_ptr<CheckRegisterCodeTask> m_checkTask;
};
