/*
 * Requests the grouped departments each time the page appears and shows each group as a table
 * section with its departments as rows. A reply with a list fills m_deptAry, which the table
 * methods and the tap handler then read by section and row. A tap on a usable department starts a
 * new order and opens the next page with that department's name and id. A generation counter lets
 * only the newest request's reply change the page.
 */
#include "DoctorsDepartmentViewController.h"

#include "DoctorsDepartmentCell.h"

#include "home/DepartmentsTask.h"
#include "net/DataTools.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

DoctorsDepartmentViewController::DoctorsDepartmentViewController() = default;

DoctorsDepartmentViewController::~DoctorsDepartmentViewController() = default;

void DoctorsDepartmentViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("选择科室"));
    const QRectF bounds = view()->bounds();
    constexpr double top = ui::theme::kTopBarHeight;
    m_table = new kit::TableView(QRectF(0, top, bounds.width(), bounds.height() - top), kit::TableView::Style::Plain);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The look common to all rows is set once when a cell is created; cellForRow then only fills
    // in the name, and its unchecked cast relies on this registration.
    m_table->registerCell(cellIdentifier(), [] {
        auto* cell = new DoctorsDepartmentCell(kit::TableViewCell::Style::Default, cellIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        cell->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        return cell;
    });
    view()->addSubview(m_table);
}

void DoctorsDepartmentViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (!m_deptTask) m_deptTask = std::make_unique<DepartmentsTask>();
    // If the page appears again before the first reply, the counter goes from 1 to 2 and the reply
    // carrying 1 is dropped. It then neither closes the HUD of the newer request nor overwrites
    // its departments.
    const int generation = ++m_generation;
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_deptTask->startTaskWithParams({}, visit().guard([this, generation](const net::ResultPtr& result,
                                                                              const QVariant& data) {
        if (generation != m_generation) return;
        // Dismissed ahead of the branches so that every outcome of the current request ends the
        // spinner; an error is shown only afterwards, or it would be dismissed as well.
        ui::MixProgressHUD::dismiss();
        if (kit::isList(data)) {
            // The array is replaced only here, so departments from an earlier appearance stay
            // visible while loading and after a failure.
            m_deptAry = net::DataTools::models<StandardDept>(data);
            if (m_table) m_table->reloadData();
            return;
        }
        // A cancelled request (left by the screen) shows nothing, nor does a
        // successful reply without departments.
        if (result && net::Result::codeOf(result) == -9999) return;
        if (result && net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0) return;
        // The server's message is preferred; a null result or an empty message falls back to the
        // general text.
        if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message());
        else ui::MixProgressHUD::showError(QStringLiteral("加载失败"));
    }));
}

// value() gives a null pointer for an index out of range, so a section or row that no longer
// exists yields null and callers must check for it.
session::DepartmentPtr DoctorsDepartmentViewController::departmentAt(const kit::IndexPath& ip) const {
    const auto group = m_deptAry.value(ip.section);
    return group ? group->departments().value(ip.row) : nullptr;
}

int DoctorsDepartmentViewController::numberOfSections(kit::TableView*) { return int(m_deptAry.size()); }

// Counts through the same group lookup as departmentAt, so row numbers and departments stay in
// step; a null group has no rows.
int DoctorsDepartmentViewController::numberOfRows(kit::TableView*, int section) {
    const auto group = m_deptAry.value(section);
    return group ? int(group->departments().size()) : 0;
}

kit::TableViewCell* DoctorsDepartmentViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<DoctorsDepartmentCell*>(table->dequeueReusableCell(cellIdentifier()));
    const auto dept = departmentAt(ip);
    // An empty text is written when there is no department, so that a reused cell does not keep
    // the name of its former row.
    cell->setNameLabelWithText(dept ? kit::stringValue(dept->name) : QString());
    return cell;
}

// Builds a new bar on each call, 40 high, with the group's name inset by 10 on both sides: a table
// 320 wide gives a label 300 wide.
QWidget* DoctorsDepartmentViewController::viewForHeader(kit::TableView* table, int section) {
    auto* bar = new kit::View(QRectF(0, 0, table->frame().width(), 40));
    bar->setBackgroundColor(ui::theme::sectionHeaderFill());
    auto* label = new kit::Label(QRectF(10, 0, table->frame().width() - 20, 40));
    label->setFont(ui::theme::sectionHeaderFont());
    const auto group = m_deptAry.value(section);
    label->setText(group ? kit::stringValue(group->deptName) : QString());
    bar->addSubview(label);
    return bar;
}

void DoctorsDepartmentViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    const auto dept = departmentAt(ip);
    // A department the reply gave without its id or name leads nowhere.
    if (!session::Department::isUsable(dept)) return;
    auto* order = session::OrderInfoManager::shareManager();
    // Clearing must come first, so that nothing of an earlier booking is carried over and the type
    // and department set next are kept.
    order->clear();
    order->orderType = session::OrderTypeAppointment;
    order->selectedDeparment = dept;
    // "deptName" and "deptId" are the keys DoctorListViewControllerBase reads for its title and
    // its check for a department. "curOrderType" goes as a number while the other fixed values go
    // as texts, so keep the types when editing.
    gotoPage(QStringLiteral("S10011"),
                                                {{QStringLiteral("deptName"), dept->name},
                                                 {QStringLiteral("deptId"), dept->ID},
                                                 {QStringLiteral("curOrderType"), 1},
                                                 {QStringLiteral("doctorListType"), QStringLiteral("1")},
                                                 {QStringLiteral("isKSYS"), QStringLiteral("1")},
                                                 {QStringLiteral("PAGEINDEX"), QStringLiteral("1")}});
}
