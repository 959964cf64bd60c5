#pragma once
// The small pages that change one patient through the patient change
// request, each handed the patient under "contact" and returning when saved:
// completing a patient without an ID card (S30027), the sex (S30022), the
// age as a changed birthday (S30026) and the mobile number (S30017).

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

class FullContactViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    FullContactViewController();
    ~FullContactViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void chooseSex();
    void save();
    bool textFieldShouldReturn(kit::TextField*) override;

    QString sex() const { return m_sex; }

private:
    kit::TextField* m_nameTextField = nullptr;
    kit::TextField* m_cardTextField = nullptr;
    kit::TextField* m_mobileTextField = nullptr;
    kit::TextField* m_sexTextField = nullptr;
    QString m_sex;
    session::ContactPtr m_targetContact;
    kit::Button* m_saveButton = nullptr;
    std::unique_ptr<patients::UpdateContactTask> m_task;
};

class SelectSexViewController : public app::PMViewController {
    Q_OBJECT
public:
    SelectSexViewController();
    ~SelectSexViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void choose(int sex);
    void save();

    // 1 male, 2 female, 0 while none is marked.
    int selectedSex() const { return m_selectedSex; }

private:
    void showMarks();

    kit::View* m_manImage = nullptr;
    kit::View* m_womenImage = nullptr;
    int m_selectedSex = 1;
    session::ContactPtr m_targetContact;
    kit::Button* m_saveButton = nullptr;
    std::unique_ptr<patients::UpdateContactTask> m_task;
};

class ChangeContactAgeViewController : public app::PMViewController {
    Q_OBJECT
public:
    static constexpr int kMaxAge = 150;

    ChangeContactAgeViewController();
    ~ChangeContactAgeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void save();

    // The birthday moved by the change of age: the year becomes
    // recorded age + birth year − typed age, month and day stay (29 February
    // becomes 28 February in a year without it). Null when `birthday` is not
    // a "yyyy-MM-dd" date or the year leaves 1–9999.
    static QString changedBirthday(const QString& birthday, qint64 recordedAge, qint64 typedAge);

    kit::TextField* ageTextField() const { return m_ageTextField; }

protected:
    void resetForNewVisit() override;

private:
    kit::TextField* m_ageTextField = nullptr;
    session::ContactPtr m_targetContact;
    kit::Button* m_saveButton = nullptr;
    std::unique_ptr<patients::UpdateContactTask> m_task;
};

class VerifyMobileViewController : public app::PMViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    static QString holderTip() {
        return QStringLiteral("手机号会用于预约时的验证码接收，请填写真实有效手机号。本人手机号每半年最多可修改一次，请慎重填写！");
    }
    static QString otherTip() {
        return QStringLiteral(
            "手机号会用于预约时的验证码接收，请填写真实有效手机号。常用就诊人（非本人）手机号每月最多可修改一次，请慎重填写！");
    }

    VerifyMobileViewController();
    ~VerifyMobileViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void btnSubmitClicked();
    bool textFieldShouldChange(kit::TextField*, const kit::TextRange& range, const QString& replacement) override;

    kit::Label* lblTips() const { return m_lblTips; }
    kit::TextField* txtMobile() const { return m_txtMobile; }

protected:
    void resetForNewVisit() override;

private:
    kit::Label* m_lblTips = nullptr;
    kit::TextField* m_txtMobile = nullptr;
    kit::Button* m_btnSubmit = nullptr;
    session::ContactPtr m_targetContact;
    std::unique_ptr<patients::UpdateContactTask> m_task;
};
