/*
 * Answers the two-column view's questions out of m_deptAry, which a subclass fills by passing
 * groupsOf()'s result to showGroups(). Taps come back through the same delegate role, are turned
 * into a department by departmentAt(), and reach the subclass if that department is usable.
 * Section numbers index the groups, row numbers the departments within one.
 */
#include "DeptColumnsViewController.h"

#include "ui/SubtableForRowsView.h"

#include "kit/ui/View.h"
#include "ui/Theme.h"

DeptColumnsViewController::DeptColumnsViewController() = default;

DeptColumnsViewController::~DeptColumnsViewController() {
    // The view may still exist while this object goes away; without this it would hold a dangling
    // delegate.
    if (m_subtable) m_subtable->setDelegate(nullptr);
}

void DeptColumnsViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("选择科室"));
    const QRectF bounds = view()->bounds();
    constexpr double top = ui::theme::kTopBarHeight;
    m_subtable = new ui::SubtableForRowsView(QRectF(0, top, bounds.width(), bounds.height() - top));
    m_subtable->setSelectionColor(Qt::white);
    m_subtable->setDelegate(this);
    view()->addSubview(m_subtable);
}

// The groups are stored before the reload because the view's questions are answered from them. The
// first group is chosen before the right column reloads.
void DeptColumnsViewController::showGroups(const QList<StandardDeptPtr>& groups) {
    m_deptAry = groups;
    if (m_deptAry.isEmpty() || !m_subtable) return;
    m_subtable->reloadTable();
    m_subtable->setDefaultIndexPath(kit::IndexPath{0, 0});
    m_subtable->subTable()->reloadData();
}

// An empty list is still an answer and gives an empty list; only data that is invalid or no list
// gives nullopt.
std::optional<QList<StandardDeptPtr>> DeptColumnsViewController::groupsOf(const QVariant& data) {
    if (!data.isValid() || !kit::isList(data)) return std::nullopt;
    return net::DataTools::models<StandardDept>(data);
}

// Returns null for anything out of range. A negative section turns into a huge unsigned number, -1
// into 4294967295, and fails the first test; a row past the end gets value()'s default, a null
// pointer.
session::DepartmentPtr DeptColumnsViewController::departmentAt(unsigned section, int row) const {
    if (section >= unsigned(m_deptAry.size()) || !m_deptAry.at(section) || row < 0) return nullptr;
    return m_deptAry.at(section)->departments().value(row);
}

unsigned DeptColumnsViewController::numberOfSectionsInSubtable(ui::SubtableForRowsView*) {
    return unsigned(m_deptAry.size());
}

// A null group counts as having no rows, and its title below is empty.
unsigned DeptColumnsViewController::subtableNumberOfRowsInSection(ui::SubtableForRowsView*, unsigned section) {
    if (section >= unsigned(m_deptAry.size()) || !m_deptAry.at(section)) return 0;
    return unsigned(m_deptAry.at(section)->departments().size());
}

QString DeptColumnsViewController::subtableTextForSection(ui::SubtableForRowsView*, unsigned section) {
    if (section >= unsigned(m_deptAry.size()) || !m_deptAry.at(section)) return {};
    return kit::stringValue(m_deptAry.at(section)->deptName);
}

QString DeptColumnsViewController::subtableTextForIndexPath(ui::SubtableForRowsView*, const kit::IndexPath& ip) {
    const auto dept = departmentAt(unsigned(ip.section), ip.row);
    return dept ? kit::stringValue(dept->name) : QString();
}

void DeptColumnsViewController::subtableDidSelectedIndexPath(ui::SubtableForRowsView*, const kit::IndexPath& ip) {
    const auto dept = departmentAt(unsigned(ip.section), ip.row);
    // A department the reply gave without its id or name leads nowhere.
    if (!session::Department::isUsable(dept)) return;
    // The section is valid here, since departmentAt() found a department in it.
    departmentTapped(dept, m_deptAry.value(ip.section));
}
