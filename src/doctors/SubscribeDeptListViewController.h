#pragma once
// The department list of the appointment flow (S10002: groups from the
// hospital's department list, a tap opens the doctor list S10011) and of the
// outpatient timetable (S100020000: expert clinics before specialist clinics,
// asked for at once, a tap opens the timetable S30035). The page id tells
// the two apart.

#include "DeptColumnsViewController.h"

#include "net/Result.h"

#include <memory>

class DepartmentsTask;
class GetDepartListTask;

class SubscribeDeptListViewController : public DeptColumnsViewController {
    Q_OBJECT
public:
    static QString timetablePageId() { return QStringLiteral("S100020000"); }

    SubscribeDeptListViewController();
    ~SubscribeDeptListViewController() override;

    void viewWillAppear(bool animated) override;
    bool isTimetableMode() const;

protected:
    void departmentTapped(const session::DepartmentPtr& dept, const StandardDeptPtr& group) override;

private:
    void loadDepartments();
    void loadClinicGroups();
    void takeClinicGroup(int clinicType, const net::ResultPtr& result, const QVariant& data);

    std::unique_ptr<DepartmentsTask> m_deptTask;
    std::unique_ptr<GetDepartListTask> m_departListTask1;
    std::unique_ptr<GetDepartListTask> m_departListTask2;
    // Replies of an earlier opening leave the groups of a later one alone.
    int m_generation = 0;
};
