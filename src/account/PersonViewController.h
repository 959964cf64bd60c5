#pragma once
// The account holder's own data (S30008 / S10040, title "本人信息"): name,
// sex, ID-card number and mobile number. A field that holds a value cannot be
// edited: the page completes missing data and changes the sex. "保存" sends
// the profile change and tells the app the account's data changed.
//
// ModifiedViewController: a one-field edit page handing the typed value back
// under "modifyType" and "modifyContent" to "ComeForm" (default S30008).

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <QPointer>
#include <QVariant>
#include <array>

class PersonViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Row `row` (0 name, 1 sex, 2 ID card, 3 mobile).
    kit::TextField* field(int row) const { return m_fields[size_t(row)]; }
    kit::Button* saveButton() const { return m_saveButton; }
    int mSex() const { return m_sex; }

    void chooseSex();
    void save();

private:
    void loadProfile();
    void takeReturnedValue();
    // The values shown belong to the account signed in when they were
    // loaded or typed; for anyone else they are cleared.
    void dropValuesOfAnotherAccount();
    void showValues();
    void showSex();

    std::array<QPointer<kit::TextField>, 4> m_fields;
    QPointer<kit::Button> m_sexButton;
    QPointer<kit::Button> m_saveButton;
    QString m_userName;
    QString m_identityCard;
    QString m_mobile;
    QString m_healthCard;
    int m_sex = 0;
    QString m_valuesOwner;   // user id of the account the values are of
};

class ModifiedViewController : public app::PMViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TextField* firstTextField() const { return m_firstTextField; }
    QString modifyType() const { return m_modifyType; }
    void done();

protected:
    void resetForNewVisit() override;

private:
    QPointer<kit::TextField> m_firstTextField;
    QPointer<kit::TextField> m_secondTextField;
    QPointer<kit::Label> m_tips;
    QString m_modifyType;
};
