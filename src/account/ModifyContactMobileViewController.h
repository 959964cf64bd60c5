#pragma once
// Changing the signed-in account's mobile number (title "修改手机号"), in two
// steps: a type-3 code is sent to the new number, then the common SMS-code
// page (S90000) collects the code and hands it back through "submitBlock";
// the number and the code go out as a profile change. The page is handed a
// patient ("contact") whose number it starts from and compares the new one
// with; the change is always that of the account's own number. No page id.

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include "session/Contact.h"

#include <QPointer>

class ModifyContactMobileViewController : public app::PMViewController,
                                          public kit::TableViewDataSource,
                                          public kit::TableViewDelegate,
                                          public kit::TextFieldDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TextField* mobileField() const { return m_mobileField; }
    kit::Button* nextButton() const { return m_nextButton; }
    session::ContactPtr contact() const { return m_contact; }

    // "下一步": the code to the new number, then the code page.
    void nextStep();

    // kit::TableViewDataSource / kit::TableViewDelegate
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath&) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 44; }
    double heightForFooter(kit::TableView*, int) override { return 1; }
    QWidget* viewForFooter(kit::TableView*, int) override;
    // kit::TextFieldDelegate
    bool textFieldShouldChange(kit::TextField*, const kit::TextRange& range, const QString& replacement) override;

protected:
    void resetForNewVisit() override;

private:
    // The code page handed back `code`: the number and the code go out; on
    // success `done` returns from the code page, and this page follows.
    void doUpdate(const QVariant& done, const QString& code);

    session::ContactPtr m_contact;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::TextField> m_mobileField;
    QPointer<kit::Button> m_nextButton;
    // A change on its way: a second code from the code page sends nothing.
    bool m_updating = false;
};
