/*
 * Puts the extra-slot panel and the doctor table into one scroll area and moves the table whenever
 * the panel appears, goes or gets a new team. The base class drives this through overridden hooks:
 * tableHost builds the area and the panel, tableFrame sizes the table inside it, and doctorShown
 * and topSegmentShown end in placeTable. The same-day class at the end keeps that layout and
 * replaces where department titles and ids come from and which one is preselected.
 */
#include "ExpertInfoViewController.h"

#include "JiaHaoTask.h"
#include "JiaHaoView.h"
#include "ScheduleListTask.h"

#include "session/Department.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"

namespace {
constexpr double kAreaTop = 175;
constexpr double kAreaSide = 10;
}

ExpertInfoViewController::ExpertInfoViewController() : ExpertInfoViewController(Variant::Appointment) {}

ExpertInfoViewController::ExpertInfoViewController(Variant variant) : DoctorInfoViewControllerBase(variant) {}

ExpertInfoViewController::~ExpertInfoViewController() = default;

QWidget* ExpertInfoViewController::tableHost() {
    // Built on the first call and returned unchanged afterwards, so the panel and its button
    // action exist once. A 320 by 568 view gives an area of 300 by 393 at (10, 175).
    if (!m_scrollView) {
        const QRectF bounds = view()->bounds();
        m_scrollView = new kit::ScrollView(QRectF(kAreaSide, kAreaTop, bounds.width() - 2 * kAreaSide, bounds.height() - kAreaTop));
        m_scrollView->setShowsVerticalScrollIndicator(false);
        m_scrollView->setBackgroundColor(app::PMViewController::backgroundColor());
        view()->addSubview(m_scrollView);
        m_jiahaoView = new JiaHaoView(QRectF(0, 0, m_scrollView->frame().width(), 0));
        m_jiahaoView->setBackgroundColor(Qt::white);
        m_jiahaoView->setHidden(true);
        m_jiahaoView->jiahaoBtn()->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { jiahaoClick(); }));
        m_scrollView->addSubview(m_jiahaoView);
        m_jiahaoView->setHidden(true);
    }
    return m_scrollView;
}

QRectF ExpertInfoViewController::tableFrame() const {
    // The area exists only after tableHost has run; until then the base class's frame applies.
    // Afterwards the origin is 0, 0 because the table's coordinates are those of the area.
    if (!m_scrollView) return DoctorInfoViewControllerBase::tableFrame();
    return QRectF(0, 0, m_scrollView->frame().width(), m_scrollView->frame().height());
}

void ExpertInfoViewController::placeTable(bool gap) {
    auto* table = tableView();
    if (!table || !m_scrollView || !m_jiahaoView) return;
    QRectF frame = table->frame();
    const QSizeF area = m_scrollView->frame().size();
    // Without the panel the content is exactly as large as the area, leaving the outer view
    // nothing to scroll.
    if (m_jiahaoView->isHidden()) {
        frame.moveTop(0);
        table->setFrame(frame);
        m_scrollView->setContentSize(area);
        return;
    }
    // With the panel ending at 80 and a table 393 high, the gap puts the table at 83 to 476; the
    // content is then 481 high for appointments and 486 for the same day.
    frame.moveTop(m_jiahaoView->frame().bottom() + (gap ? 3 : 0));
    table->setFrame(frame);
    m_scrollView->setContentSize(QSizeF(area.width(), frame.bottom() + contentPadding()));
}

void ExpertInfoViewController::topSegmentShown(int index) {
    if (!m_jiahaoView) return;
    if (index == 0) m_jiahaoView->setHidden(true);
    else if (index == 1) m_jiahaoView->setHidden(false);
    else return;
    placeTable(true);
}

void ExpertInfoViewController::doctorShown() {
    const auto d = doctor();
    if (!d || !m_jiahaoView) return;
    // value(0) gives a null team when the doctor has none, where first() would need a non-empty
    // list. The table is then placed again, without the gap that a segment change leaves.
    const auto teams = d->teams();
    m_jiahaoView->setExpertTeam(teams.value(0), d->doctorHaoyuanStatus);
    placeTable(false);
}

void ExpertInfoViewController::segmentedControlDelegate(int) {
    if (!tableView()) return;
    tableView()->reloadData();
    tableView()->scrollToTop(true);
}

void ExpertInfoViewController::viewDidDisappear(bool animated) {
    DoctorInfoViewControllerBase::viewDidDisappear(animated);
    // The scroll back to the top happens on leaving because scrollsToTopOnAppear is false for
    // these pages.
    if (tableView()) tableView()->scrollToTop(true);
}

void ExpertInfoViewController::jiahaoClick() {
    if (!m_jiahaoTask) m_jiahaoTask = std::make_unique<JiaHaoTask>();
    ui::MixProgressHUD::show(QString());
    m_jiahaoTask->startTaskWithParams({}, busyUntilReply(m_jiahaoView ? m_jiahaoView->jiahaoBtn() : nullptr, [this](const net::ResultPtr& result,
                                                                                           const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        const QString url = kit::isAbsent(data) || kit::isNull(data) ? QString() : kit::stringValue(data);
        // The appointment page needs at least two characters, while the same-day page takes any
        // value that is neither absent nor null. An empty text is thus refused by the first and
        // opens S30031 from the second.
        const bool usable = needsLongAddress() ? url.size() >= 2 : !(kit::isAbsent(data) || kit::isNull(data));
        if (!usable) {
            // Without an address the page stays where it is, and a reply with no message ends
            // without a notice.
            if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message());
            return;
        }
        const auto d = doctor();
        QVariantMap params{{QStringLiteral("url"), url}};
        // The address alone is enough to open the page; without a doctor both ids are left out,
        // and without a first team only "teamId" is.
        if (d) {
            const auto teams = d->teams();
            if (!teams.isEmpty() && teams.first())
                params.insert(QStringLiteral("teamId"), QString::number(teams.first()->teamId));
            params.insert(QStringLiteral("expertId"), d->ID);
        }
        gotoPage(QStringLiteral("S30031"), params);
    }));
}

void ExpertInfoViewController::loadScheduleDeptList() {
    const auto id = departmentIdAt(selectedPosition());
    if (!id) {
        ui::MixProgressHUD::showError(QStringLiteral("非法点击按钮！"));
        return;
    }
    if (!m_deptScheduleTask) m_deptScheduleTask = std::make_unique<ScheduleListTask>();
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_deptScheduleTask->startTaskWithParams(
        {{QStringLiteral("doctorId"), param("expertId")}, {QStringLiteral("hospDeptId"), *id}, {QStringLiteral("type"), QStringLiteral("0")}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (kit::isList(data)) {
                appendSchedules(net::modelsOf<doctors::Schedule>(data));
                if (tableView()) tableView()->scrollToTop(true);
            } else if (result && !result->message().isEmpty()) {
                ui::MixProgressHUD::showError(result->message(), 0.3);
            } else if (net::Result::codeOf(result) != -9999) {
                ui::MixProgressHUD::showError(QStringLiteral("获取排班列表失败"), 0.3);
            }
        }));
}

// ---- the same-day variant ----

ExpertInfoDenghoViewController::ExpertInfoDenghoViewController() : ExpertInfoViewController(Variant::SameDay) {}

QStringList ExpertInfoDenghoViewController::stripTitles() const {
    const QString names = isSameDayFlow() ? param("deptName") : (doctor() ? kit::stringValue(doctor()->deptName) : QString());
    // Splitting an empty text would give a list with one empty title, so it is answered with an
    // empty list. stripIds does the same.
    if (names.isEmpty()) return {};
    return names.split(QLatin1Char(','));
}

QStringList ExpertInfoDenghoViewController::stripIds() const {
    const QString ids = doctor() ? kit::stringValue(doctor()->deptId) : QString();
    if (ids.isEmpty()) return {};
    return ids.split(QLatin1Char(','));
}

// Returns the first matching position, or -1 when there is no choice to make, no department was
// selected or none matches. The same-day flow compares names, because its titles come from the
// page's parameter and need not line up with the doctor's ids. Otherwise ids are compared: with
// ids "11,12" and 12 selected the answer is 1.
int ExpertInfoDenghoViewController::preselect(const QStringList& titles) {
    if (titles.size() < 2) return -1;
    const auto chosen = session::OrderInfoManager::shareManager()->selectedDeparment;
    if (!chosen) return -1;
    const QStringList ids = stripIds();
    for (int i = 0; i < titles.size(); ++i) {
        if (isSameDayFlow()) {
            if (titles[i] == kit::stringValue(chosen->name)) return i;
        } else if (i < ids.size() && ids[i] == kit::stringValue(chosen->ID)) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> ExpertInfoDenghoViewController::departmentIdAt(int position) const {
    const QStringList ids = stripIds();
    // A position without an id (more names than ids) is refused.
    if (position < 0 || position >= ids.size()) return std::nullopt;
    // The range check above comes first, so the "deptId" parameter is used only for a position
    // that has an id in the doctor's own list.
    if (stripTag() == -1) return param("deptId");
    return ids[position];
}

void ExpertInfoDenghoViewController::scrollToRules(const kit::IndexPath& rules, bool open) {
    if (!tableView()) return;
    tableView()->scrollToRow(rules, open ? kit::TableView::ScrollPosition::Bottom : kit::TableView::ScrollPosition::Top,
                             true);
}
