#pragma once
// What the two-column department lists share: the groups shown (`deptAry`),
// the view that shows them (groups left, the chosen group's departments
// right) and its answers. Subclasses load the groups and answer the taps.

#include "app/PMViewController.h"
#include "ui/SubtableForRowsView.h"

#include "home/StandardDept.h"
#include "net/DataTools.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace ui {
class SubtableForRowsView;
}

class DeptColumnsViewController : public app::PMViewController, public ui::SubtableForRowsViewDelegate {
    Q_OBJECT
public:
    DeptColumnsViewController();
    ~DeptColumnsViewController() override;

    void viewDidLoad() override;

    ui::SubtableForRowsView* subtable() const { return m_subtable; }
    const QList<StandardDeptPtr>& deptAry() const { return m_deptAry; }

    unsigned numberOfSectionsInSubtable(ui::SubtableForRowsView*) override;
    unsigned subtableNumberOfRowsInSection(ui::SubtableForRowsView*, unsigned section) override;
    QString subtableTextForSection(ui::SubtableForRowsView*, unsigned section) override;
    QString subtableTextForIndexPath(ui::SubtableForRowsView*, const kit::IndexPath& indexPath) override;
    void subtableDidSelectedIndexPath(ui::SubtableForRowsView*, const kit::IndexPath& indexPath) override;

protected:
    // A department was tapped in a group.
    virtual void departmentTapped(const session::DepartmentPtr& dept, const StandardDeptPtr& group) = 0;
    // Shows `groups`: both columns reloaded, the first group chosen.
    void showGroups(const QList<StandardDeptPtr>& groups);
    // The groups of a department-group reply, or nullopt when it brought none.
    static std::optional<QList<StandardDeptPtr>> groupsOf(const QVariant& data);
    session::DepartmentPtr departmentAt(unsigned section, int row) const;

    QList<StandardDeptPtr> m_deptAry;

private:
    QPointer<ui::SubtableForRowsView> m_subtable;
};
