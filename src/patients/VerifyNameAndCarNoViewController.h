#pragma once
// The patient-and-card check (S300111) before the queue, report and
// surgery-message pages: the default patient is preselected with the card
// last used for it, another can be picked, and the server checks the pair.
// On success the page named by "nextPageId" opens with the patient's id and
// the card number. The title comes from "fromPageName".

#include "PatientTasks.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include "kit/ui/TextField.h"

#include <QPointer>
#include <memory>

class VerifyNameAndCarNoViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    static QString queueTitle() { return QStringLiteral("排队候诊"); }
    static QString reportTitle() { return QStringLiteral("取报告单"); }
    static QString surgeryTitle() { return QStringLiteral("手术消息"); }
    static QString choosePatientText() { return QStringLiteral("请选择就诊人"); }

    VerifyNameAndCarNoViewController();
    ~VerifyNameAndCarNoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadContacts();
    void getLastHealthCardNoWithContactId(const QVariant& contactId);
    void selectContactBtn();
    void confirmBtnClick();
    void WentiClint();
    void hideKeyboard();
    bool textFieldShouldReturn(kit::TextField*) override;

    kit::Button* selectButton() const { return m_selectButton; }
    kit::TextField* textField() const { return m_textField; }
    bool hintShown() const;
    bool linkShown() const;

protected:
    // What the last visit loaded and showed (the account's patients, the
    // patient and card shown) goes: the account may have changed since.
    void resetForNewVisit() override;

private:
    void showChosen();
    void keyBoardShow();

    patients::ContactList m_contacts;
    bool m_contactsLoaded = false;
    QPointer<kit::Button> m_selectButton;
    QPointer<kit::TextField> m_textField;
    QPointer<kit::Button> m_confirmButton;
    QPointer<kit::Label> m_textView;
    QPointer<kit::Button> m_btnWenti;
    QPointer<kit::Control> m_noKeyboardControl;
    std::unique_ptr<patients::QueryContactsTask> m_listTask;
    std::unique_ptr<patients::GetLastHealthCardNoTask> m_cardTask;
    std::unique_ptr<patients::VerifyContactCardTask> m_verifyTask;
    int m_cardGeneration = 0;
};
