/*
 * Declares two table pages and the cells that fill them. Each controller is the data source and
 * delegate for its table and answers the count callbacks straight from its own list, so a changed
 * list needs a table reload before rows and data agree again. The list page spreads its records
 * over sections, while the detail page puts its drugs in the rows of one section. Each page also
 * holds its contact and its own request task.
 */
#pragma once
// A patient's charged prescriptions: the list (S10050, titled with the
// patient's name, one row per prescription by its charge time) and one
// prescription's drugs with their quantities (S10051, "处方详情"). Both read
// only; the list is opened by the prescription chooser with {"contact"}.

#include "VisitRecords.h"

#include "app/PMViewController.h"
#include "session/Contact.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace records {

// A prescription row: its charge time, a rounded frame and a disclosure mark.
class DoctorSelectionCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DoctorSelectionCell(const QString& reuseIdentifier);
};

// A drug row: the name (three fifths of the width, wrapped) and "x<num><unit>".
class DrugInfoCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DrugInfoCell(const QString& reuseIdentifier);
    void setDrug(const DrugItemPtr& drug, bool last);
    void layoutSubviews() override;
    kit::Label* nameLabel() const { return m_name; }
    kit::Label* numLabel() const { return m_num; }

    // Static, so a row's height can be worked out from the name and the table width before a cell
    // exists.
    static double heightFor(const QString& drugName, double tableWidth);

private:
    // QPointer members turn null once the widget is destroyed, so the accessors above can return
    // null.
    QPointer<kit::Label> m_name;
    QPointer<kit::Label> m_num;
    QPointer<kit::View> m_line;
};

class PrescriptionListViewController : public app::PMViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("prescriptionListCell"); }
    static QString failureText() { return QStringLiteral("获取处方失败"); }

    PrescriptionListViewController();
    // Declared here and defined out of line, because a unique_ptr member needs the complete task
    // type where the destructor is compiled.
    ~PrescriptionListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadPrescriptionList();
    // A reference to the live member: copy the list if it has to outlast the next load.
    const QList<PrescriptionListItemPtr>& prescriptionList() const { return m_list; }
    kit::TableView* tableView() const { return m_tableView; }

    // One section per prescription with a single row in it, so the 10-point headers act as gaps
    // between the rows. Three prescriptions give sections 0 to 2, each with row 0, and the index
    // into m_list is therefore ip.section, not ip.row.
    int numberOfSections(kit::TableView*) override { return int(m_list.size()); }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void clearData();

    session::ContactPtr m_contact;
    QList<PrescriptionListItemPtr> m_list;
    QPointer<kit::TableView> m_tableView;
    std::unique_ptr<PrescriptionListTask> m_task;
};

class PrescriptionInfoViewController : public app::PMViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("prescriptionListCell"); }

    PrescriptionInfoViewController();
    ~PrescriptionInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadPrescriptionInfo();
    void reloadData(const QList<DrugItemPtr>& drugs);

    // "姓名:<name>\t\t\t性别:<男|女>\t\t年龄:<age>", each part only when known.
    static QString patientLine(const session::ContactPtr& contact);

    const QList<DrugItemPtr>& drugList() const { return m_drugs; }
    kit::TableView* tableView() const { return m_tableView; }
    kit::Label* lblPatientInfo() const { return m_patientInfo; }
    kit::Label* lblDoctorInfo() const { return m_doctorInfo; }

    // Here the drugs are the rows of one section, so the index into m_drugs is ip.row, the reverse
    // of the list page.
    int numberOfSections(kit::TableView*) override { return 1; }
    int numberOfRows(kit::TableView*, int) override { return int(m_drugs.size()); }
    // Answered row by row, since a wrapped drug name makes some rows taller than others.
    double heightForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    session::ContactPtr m_contact;
    PrescriptionListItemPtr m_item;
    QList<DrugItemPtr> m_drugs;
    double m_originY = 64;
    double m_pageHeight = 568;
    QPointer<kit::View> m_prescriptionInfo;
    QPointer<kit::Label> m_patientInfo;
    QPointer<kit::Label> m_doctorInfo;
    QPointer<kit::TableView> m_tableView;
    std::unique_ptr<PrescriptionTask> m_task;
};

} // namespace records
