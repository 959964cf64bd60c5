#pragma once
// Entering a visit-card number for a patient: S30028 right after the patient
// was added (save, or skip with "以后再填"), S30023 from the patient detail.
// Both send the number with the card-adding request, card type "1".

#include "PatientTasks.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <memory>

class AddHealthCardViewController : public app::PMViewController {
    Q_OBJECT
public:
    AddHealthCardViewController();
    ~AddHealthCardViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Leaving by any way: back to the picker when the patient came from it,
    // else past the add-patient page to the page that opened it.
    void goBack() override;

    void saveBtnClick();
    void rightBtnClick() { goBack(); }

    QVariant patientId() const { return m_patientId; }
    bool selectModel() const { return m_selectModel; }
    kit::TextField* textField() const { return m_textField; }

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    QVariant m_patientId;
    // The add-patient page that steps back after this page's own step.
    QPointer<app::PMViewController> m_stepBackBelow;
    bool m_selectModel = false;
    kit::Label* m_topLabel = nullptr;
    kit::TextField* m_textField = nullptr;
    kit::Button* m_saveBtn = nullptr;
    QPointer<kit::Button> m_rightBtn;
    std::unique_ptr<patients::AddHealthCardTask> m_task;
};

class ChangeHealthCardNoViewController : public app::PMViewController {
    Q_OBJECT
public:
    ChangeHealthCardNoViewController();
    ~ChangeHealthCardNoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void rightBtnClick();

    kit::TextField* textField() const { return m_textField; }

protected:
    void resetForNewVisit() override;

private:
    session::ContactPtr m_tartContact;
    kit::Label* m_topLabel = nullptr;
    QPointer<kit::Button> m_saveButton;
    kit::TextField* m_textField = nullptr;
    std::unique_ptr<patients::AddHealthCardTask> m_task;
};
