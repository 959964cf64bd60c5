#pragma once
// One patient (S30005): name, ID card, sex, mobile, age and visit card in six
// rows, read afresh each time the page comes into view; the edit pages open
// from the rows; the patient can become the default one or be deleted.

#include "PatientTasks.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

class ContDetailViewController : public app::PMViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString deleteQuestion() {
        return QStringLiteral("每个账号每月删除就诊人操作是有数量限制的，请确认是否需要删除.");
    }
    static QString mobileRefusal() {
        return QStringLiteral("无法修改！此信息一个注册账号半年内只允许修改1次，您已经修改过1次了！");
    }

    ContDetailViewController();
    ~ContDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setDefaultClicked();
    void deleteClicked();

    session::ContactPtr contact() const { return m_contact; }
    const session::Contact& targetContact() const { return *m_targetContact; }
    kit::Button* setDefaultButton() const { return m_setDefaultButton; }
    kit::TableView* tableView() const { return m_tableView; }
    // The value row `row` shows.
    QString valueText(int row) const;

    int numberOfRows(kit::TableView*, int) override { return 6; }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void loadDetail();
    void deleteContact();

    session::ContactPtr m_contact;
    session::ContactPtr m_targetContact = std::make_shared<session::Contact>();
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Button> m_setDefaultButton;
    QPointer<kit::Button> m_btnDeleteContact;
    int m_generation = 0;
    std::unique_ptr<patients::ContantInfoTask> m_infoTask;
    std::unique_ptr<patients::GetLastHealthCardNoTask> m_cardTask;
    std::unique_ptr<patients::UpdateContactTask> m_updateTask;
    std::unique_ptr<patients::DeleteContactTask> m_deleteTask;
};
