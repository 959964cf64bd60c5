#pragma once
// Adding a patient (S30006 from the list, S30014 from the picker, S10023
// from a web page): name, ID-card number, mobile, sex and age, and whether
// the patient becomes the default one. After a confirmation the patient is
// posted and the visit-card page opens for the new patient.

#include "PatientTasks.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QDate>
#include <QPointer>
#include <memory>

class AddContactViewController : public app::PMViewController {
    Q_OBJECT
public:
    static QString confirmMessage() {
        return QStringLiteral("就诊人信息一经填写，姓名和身份证号码无法修改，删除操作也是有数量限制的，请确认填写是否正确.");
    }

    AddContactViewController();
    ~AddContactViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clearData();
    void handleSingleTapFrom();
    void isDefaultClick();
    void btnSaveContactClicked();
    void addContact(const session::Contact& contact);

    // The birthday sent for an ID-card number: its own birth date as
    // "yyyy-MM-dd"; null when the number carries no valid date.
    static QString birthdayFromIdCard(const QString& card);
    // Whether a typed age fits the birth date on `today`: the full years
    // lived, or the years between the birth year and this year.
    static bool ageFitsBirthday(int age, const QDate& birthday, const QDate& today);

    bool isDefaultContact() const { return m_isDefaultContact; }
    bool defaultControlShown() const;

private:
    kit::TextField* m_tfName = nullptr;
    kit::TextField* m_tfIDNO = nullptr;
    kit::TextField* m_tfMobileNO = nullptr;
    kit::TextField* m_tfGender = nullptr;
    kit::TextField* m_tfAge = nullptr;
    kit::Control* m_tfDefaultContact = nullptr;
    kit::View* m_defaultMark = nullptr;
    kit::Button* m_btnSaveContact = nullptr;
    bool m_isDefaultContact = false;
    std::unique_ptr<patients::AddContactTask> m_task;
};
