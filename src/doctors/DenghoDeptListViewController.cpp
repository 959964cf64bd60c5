/*
 * Loads the same-day department groups when the page appears and hands a tapped department on,
 * both through the shared order record and as parameters of the next page. A counter ties each
 * reply to the request that asked for it.
 */
#include "DenghoDeptListViewController.h"

#include "home/DepartmentsTask.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

DenghoDeptListViewController::DenghoDeptListViewController() = default;

DenghoDeptListViewController::~DenghoDeptListViewController() = default;

void DenghoDeptListViewController::viewWillAppear(bool animated) {
    DeptColumnsViewController::viewWillAppear(animated);
    // When isPush() is false, the groups and the chosen department stay as they were.
    if (!isPush()) return;
    session::OrderInfoManager::shareManager()->selectedDeparment = nullptr;
    if (!m_deptTask) m_deptTask = std::make_unique<DepartmentsTask>();
    const int generation = ++m_generation;
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_deptTask->startTaskForImmediateDenghoWithParams(
        {}, visit().guard([this, generation](const net::ResultPtr&, const QVariant& data) {
            // A reply to an earlier request is dropped, so it can't dismiss the newer one's
            // progress display or replace its groups.
            if (generation != m_generation) return;
            ui::MixProgressHUD::dismiss();
            if (const auto groups = groupsOf(data)) showGroups(*groups);
        }));
}

void DenghoDeptListViewController::departmentTapped(const session::DepartmentPtr& dept, const StandardDeptPtr&) {
    m_selectedDept = dept;
    session::OrderInfoManager::shareManager()->selectedDeparment = dept;
    QVariantMap params = parameters();   // for this tap only
    params.insert(QStringLiteral("deptId"), dept->ID);
    params.insert(QStringLiteral("deptName"), dept->name);
    params.insert(QStringLiteral("doctorListType"), QStringLiteral("2"));
    gotoPage(QStringLiteral("S10031"), params);
}
