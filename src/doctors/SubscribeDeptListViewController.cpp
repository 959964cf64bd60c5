/*
 * Fills the department columns from one of two sources, chosen by the page's ID. The ordinary mode
 * loads one list of groups; the timetable mode sends two requests and builds a group from each
 * successful reply. A generation counter shared by both modes voids the replies of an earlier
 * load. A tap then opens the doctor list or the timetable, with the department handed over in a
 * way that suits the mode.
 */
#include "SubscribeDeptListViewController.h"

#include "GetDepartListTask.h"

#include "net/TaskBase.h"

#include "home/DepartmentsTask.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

namespace {
const QString kExpertClinics = QStringLiteral("专家门诊");
const QString kSpecialistClinics = QStringLiteral("专科门诊");
} // namespace

SubscribeDeptListViewController::SubscribeDeptListViewController() = default;

SubscribeDeptListViewController::~SubscribeDeptListViewController() = default;

// A page without page info counts as the ordinary mode.
bool SubscribeDeptListViewController::isTimetableMode() const {
    return pageInfo() && pageInfo()->ID == timetablePageId();
}

void SubscribeDeptListViewController::viewWillAppear(bool animated) {
    DeptColumnsViewController::viewWillAppear(animated);
    // Coming back from the doctor list or the timetable keeps what is shown.
    if (!isPush()) return;
    // A fresh entry starts with no department chosen; departmentTapped() sets it again in the
    // ordinary mode.
    session::OrderInfoManager::shareManager()->selectedDeparment = nullptr;
    if (isTimetableMode()) loadClinicGroups();
    else loadDepartments();
}

void SubscribeDeptListViewController::loadDepartments() {
    if (!m_deptTask) m_deptTask = std::make_unique<DepartmentsTask>();
    const int generation = ++m_generation;
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_deptTask->startTaskWithParams({{QStringLiteral("haoyuan"), 8}},
                                    visit().guard([this, generation](const net::ResultPtr&, const QVariant& data) {
                                        if (generation != m_generation) return;
                                        ui::MixProgressHUD::dismiss();
                                        // When the reply yields no groups, the columns keep what
                                        // they show.
                                        if (const auto groups = groupsOf(data)) showGroups(*groups);
                                    }));
}

void SubscribeDeptListViewController::loadClinicGroups() {
    if (!m_departListTask1) m_departListTask1 = std::make_unique<GetDepartListTask>();
    if (!m_departListTask2) m_departListTask2 = std::make_unique<GetDepartListTask>();
    const int generation = ++m_generation;
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    // takeClinicGroup() adds to this list, so groups left from an earlier load would appear a
    // second time.
    m_deptAry.clear();
    if (subtable()) subtable()->reloadTable();
    // Builds the completion for one clinic type. Both requests carry the same generation, so
    // neither voids the other and they may answer in either order; the first current reply takes
    // down the progress display.
    auto answer = [this, generation](int clinicType) {
        return visit().guard([this, generation, clinicType](const net::ResultPtr& result, const QVariant& data) {
            if (generation != m_generation) return;
            ui::MixProgressHUD::dismiss();
            takeClinicGroup(clinicType, result, data);
        });
    };
    m_departListTask1->startTaskWithParams({{QStringLiteral("clinicType"), 0}}, answer(0));
    m_departListTask2->startTaskWithParams({{QStringLiteral("clinicType"), 1}}, answer(1));
}

void SubscribeDeptListViewController::takeClinicGroup(int clinicType, const net::ResultPtr& result,
                                                      const QVariant& data) {
    // A success without "items" still adds its group, empty; a failed,
    // cancelled or unreadable reply adds none.
    if (!result || !net::TaskBase::codeAndFlagZero(result)) return;
    auto group = std::make_shared<StandardDept>();
    group->deptName = clinicType == 0 ? kExpertClinics : kSpecialistClinics;
    group->childs = kit::isList(data) ? data : QVariant();
    // Prepending type 0 and appending type 1 fixes the order whichever reply comes first: if
    // "专科门诊" is already there, "专家门诊" still goes in front of it.
    QList<StandardDeptPtr> groups = m_deptAry;
    if (clinicType == 0) groups.prepend(group);
    else groups.append(group);
    showGroups(groups);
}

void SubscribeDeptListViewController::departmentTapped(const session::DepartmentPtr& dept,
                                                       const StandardDeptPtr& group) {
    if (isTimetableMode()) {
        // The timetable gets the department and its group's name as parameters, and the shared
        // selection is left untouched. Without a group the name is passed as a null value.
        gotoPage(
            QStringLiteral("S30035"),
            {{QStringLiteral("dept"), kit::wrap(dept)}, {QStringLiteral("stdName"), group ? group->deptName : QVariant()}});
        return;
    }
    // Here the department travels twice: as the shared selection and as ID and name in a copy of
    // this page's parameters.
    session::OrderInfoManager::shareManager()->selectedDeparment = dept;
    QVariantMap params = parameters();   // for this tap only
    params.insert(QStringLiteral("deptId"), dept->ID);
    params.insert(QStringLiteral("deptName"), dept->name);
    params.insert(QStringLiteral("doctorListType"), QStringLiteral("2"));
    params.insert(QStringLiteral("isKSYS"), QStringLiteral("0"));
    gotoPage(QStringLiteral("S10011"), params);
}
