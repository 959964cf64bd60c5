#pragma once
// The account's patients, one card each (S30004 to manage them, S30013 to
// pick one for a booking or a check). The picker's choice goes to the
// booking selection; the screen returns nothing else.

#include "PatientTasks.h"

#include "net/VerifyCodeTask.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

class ContactsViewController : public app::PMViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxContacts = 6;
    static constexpr int kEmptyViewTag = 100;
    static QString limitText() { return QStringLiteral("您可添加的就诊人个数已达到上限，可删除后再添加。"); }

    ContactsViewController();
    ~ContactsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool selectMode() const { return m_selectMode; }
    const patients::ContactList& contantList() const { return m_contacts; }
    kit::Label* headerLabel() const { return m_headerLabel; }
    kit::TableView* tableView() const { return m_tableView; }

    void loadContacts();
    void reloadData(const patients::ContactList& contacts);
    void rightBtnClicked();

    // Operations no page of the app invokes.
    bool completedSelfInfo();
    session::ContactPtr getSelf() const;
    // Asks for an SMS code for the patient's mobile, then opens the page
    // that confirms it.
    void verifyContantInfo(const session::ContactPtr& contact);

    int numberOfSections(kit::TableView*) override { return int(m_contacts.size()); }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 110; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    kit::Button* addButton();
    void showEmptyView(bool show);

    bool m_selectMode = false;
    patients::ContactList m_contacts;
    QPointer<kit::Label> m_headerLabel;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Button> m_btnAddContact;
    std::unique_ptr<patients::QueryContactsTask> m_listTask;
    std::unique_ptr<patients::GetLastHealthCardNoTask> m_cardTask;
    std::unique_ptr<net::VerifyCodeTask> m_codeTask;
    int m_generation = 0;
};
