#pragma once
// The record patient choosers: the account's patients by name, one card
// each. Tapping a patient opens the record page for that patient, or, for a
// patient whose mobile number must be confirmed first, has an SMS code sent
// to that number and opens the patient SMS-check page (S10045) with the
// patient. One design in three pages, told apart by their Kind:
//
//   ReportContactSeletedViewController         S10053  取报告单  → S300114 (one patient: S10024)
//   PrescriptionContactSelectedViewController  S10052  查处方单  → S10050 (needs an ID-card number, marks)
//   NewWaitInfoContactSeletedViewController    S40005  排队候诊  → S40004 (needs an ID-card number)
//
// The report chooser is also the base of the report-type screen, which keeps
// its set-up, appearance step and section gaps and replaces the patients
// with rows of its own.

#include "app/PMViewController.h"
#include "session/Contact.h"

#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace net {
class VerifyCodeTask;
}
namespace patients {
class QueryContactsTask;
}

namespace records {

class ContactChooserViewController : public app::PMViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    struct Kind {
        QString pageId;
        QString title;
        QString targetPage;        // opened with {"contact"} for a valid patient
        bool needsIdCard = false;  // a patient without an ID-card number is refused
        bool marksUnverified = false;
        bool onePatientShortcut = false;
    };
    static QString cellIdentifier() { return QStringLiteral("visitCell"); }
    static QString invalidPatientText() { return QStringLiteral("就诊人不合法"); }
    static QString smsPage() { return QStringLiteral("S10045"); }

    explicit ContactChooserViewController(Kind kind);
    ~ContactChooserViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const Kind& kind() const { return m_kind; }
    kit::TableView* tableView() const { return m_tableView; }
    const QList<session::ContactPtr>& contactList() const { return m_contacts; }

    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    // Title, colours and the table.
    virtual void initSubviews();
    // Asks for the account's patients.
    virtual void loadContacts();
    virtual void reloadData(const QList<session::ContactPtr>& contacts);
    // The SMS step before a patient's records.
    void verifyContantInfo(const session::ContactPtr& contact);
    void resetForNewVisit() override;

private:
    void applyTapRule(const session::ContactPtr& contact);

    Kind m_kind;
    QPointer<kit::TableView> m_tableView;
    QList<session::ContactPtr> m_contacts;
    std::unique_ptr<patients::QueryContactsTask> m_queryContactsTask;
    std::unique_ptr<net::VerifyCodeTask> m_verifyCodeTask;
};

class ReportContactSeletedViewController : public ContactChooserViewController {
    Q_OBJECT
public:
    ReportContactSeletedViewController();
    static Kind reportKind();
};

class PrescriptionContactSelectedViewController : public ContactChooserViewController {
    Q_OBJECT
public:
    PrescriptionContactSelectedViewController();
};

class NewWaitInfoContactSeletedViewController : public ContactChooserViewController {
    Q_OBJECT
public:
    NewWaitInfoContactSeletedViewController();
};

} // namespace records
