#pragma once
// The department list of the same-day registration flow (S10030): groups
// from the same-day department list; a tap keeps the department for booking
// and opens the same-day doctor list S10031.

#include "DeptColumnsViewController.h"

#include <memory>

class DepartmentsTask;

class DenghoDeptListViewController : public DeptColumnsViewController {
    Q_OBJECT
public:
    DenghoDeptListViewController();
    ~DenghoDeptListViewController() override;

    void viewWillAppear(bool animated) override;
    session::DepartmentPtr selectedDept() const { return m_selectedDept; }

protected:
    void departmentTapped(const session::DepartmentPtr& dept, const StandardDeptPtr& group) override;

private:
    std::unique_ptr<DepartmentsTask> m_deptTask;
    session::DepartmentPtr m_selectedDept;
    int m_generation = 0;
};
