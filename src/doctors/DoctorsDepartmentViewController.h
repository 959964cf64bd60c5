#pragma once
// A grouped department list for browsing a department's doctors: one section
// per group, one row per department; a tap starts a fresh appointment
// selection and opens the doctor list S10011 without slot marks. It reloads
// every time it is shown.

#include "app/PMViewController.h"

#include "home/StandardDept.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

class DepartmentsTask;

class DoctorsDepartmentViewController : public app::PMViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("doctorsDepartmentCell"); }

    DoctorsDepartmentViewController();
    ~DoctorsDepartmentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TableView* doctorDepttable() const { return m_table; }
    const QList<StandardDeptPtr>& deptAry() const { return m_deptAry; }

    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 60; }
    double heightForHeader(kit::TableView*, int) override { return 40; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

private:
    session::DepartmentPtr departmentAt(const kit::IndexPath& ip) const;

    QPointer<kit::TableView> m_table;
    std::unique_ptr<DepartmentsTask> m_deptTask;
    QList<StandardDeptPtr> m_deptAry;
    int m_generation = 0;
};
