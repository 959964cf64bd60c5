/*
 * Runs a doctor's page whose table shows either introduction cards or a department strip,
 * schedules and rules, depending on the selected segment. A pushed visit requests the doctor and
 * the hospital; the doctor's reply builds the strip and then starts the schedule and department
 * requests. Replies store their results in members and reload the table, and the table callbacks
 * build heights and cells from those members, so replies may arrive in different orders. Tapping a
 * bookable schedule records the choice in the shared order and opens the next page. Variants that
 * switch campus also change a request header shared by both clients, which has to be put back when
 * the page is left.
 */
#include "DoctorInfoViewControllerBase.h"

#include "CustomSegmentControl.h"
#include "DoctorInfoCardCell.h"
#include "DoctorInfoTask.h"
#include "DoctorProfileView.h"
#include "ScheduleCell.h"
#include "ScheduleListTask.h"

#include "home/BranchManage.h"
#include "home/DepartmentTask.h"
#include "home/HospitalTask.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/Department.h"
#include "session/OrderInfoManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TextMeasurer.h"

#include <QDate>
#include <QEvent>
#include <QLabel>

namespace {
constexpr double kBannerHeight = 130;
constexpr double kBandHeight = 40;
// 130 + 40 + 5 = 175, which leaves a gap of 5 under the segment band.
constexpr double kTableTop = kBannerHeight + kBandHeight + 5;
constexpr double kSide = 10;
const QColor kGrey = kit::rgb(131, 131, 131);
const QColor kBookable = kit::rgb(225, 87, 133);
const QColor kRuleHeading = kit::rgb(0, 166, 150);
const QString kCardId = QStringLiteral("cardCell");
const QString kStripId = QStringLiteral("stripCell");
const QString kScheduleId = QStringLiteral("scheduleCell");
const QString kRulesId = QStringLiteral("rulesCell");
const QString kEmptyId = QStringLiteral("emptyCell");
const QString kIntroId = QStringLiteral("introCell");

QString textOf(const QVariant& v) { return kit::stringValue(v); }

double titleWidth(const QString& text, double size) {
    return kit::TextMeasurer::shared().singleLineSize(text, kit::systemFont(size)).width();
}
} // namespace

DoctorInfoViewControllerBase::DoctorInfoViewControllerBase(Variant variant) : m_variant(variant) {}

DoctorInfoViewControllerBase::~DoctorInfoViewControllerBase() = default;

QString DoctorInfoViewControllerBase::param(const char* key) const {
    return kit::stringValue(parameters().value(QLatin1String(key)));
}

// Read from the visit's parameters and separate from m_variant. This decides texts, department
// source and confirm page, while the variant decides how the table is divided.
bool DoctorInfoViewControllerBase::isSameDayFlow() const {
    return kit::intValue(parameters().value(QStringLiteral("curOrderType"))) == 2;
}

QString DoctorInfoViewControllerBase::confirmPageId() const {
    return isSameDayFlow() ? QStringLiteral("S10048") : QStringLiteral("S10041");
}

// ---- building ----

QWidget* DoctorInfoViewControllerBase::tableHost() { return view(); }

QRectF DoctorInfoViewControllerBase::tableFrame() const {
    // The cast is there only to reach view() from a const method. A page 320 wide gives a table
    // 300 wide at x = 10.
    const QRectF bounds = const_cast<DoctorInfoViewControllerBase*>(this)->view()->bounds();
    return QRectF(kSide, kTableTop, bounds.width() - 2 * kSide, bounds.height() - kTableTop);
}

void DoctorInfoViewControllerBase::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();

    m_headerArea = new kit::View(QRectF(0, 0, bounds.width(), kBannerHeight + kBandHeight));
    m_headerArea->setBackgroundColor(Qt::white);
    auto* banner = new kit::ImageView(QRectF(0, 0, bounds.width(), kBannerHeight));
    banner->setImage(kit::Image::named(QStringLiteral("banner@2x.png")));
    banner->setContentMode(kit::ContentMode::AspectFill);
    banner->setClipsToBounds(true);
    m_headerArea->addSubview(banner);
    // Starts at 40 and is 90 tall, so it ends flush with the banner's bottom edge at 130.
    m_uiTop = new DoctorProfileView(QRectF(0, 40, bounds.width(), 90));
    m_headerArea->addSubview(m_uiTop);

    m_segmBtn = new kit::SegmentedControl(
        {QStringLiteral("医生简介"), isSameDayFlow() ? QStringLiteral("当日挂号") : QStringLiteral("预约挂号")});
    m_segmBtn->setFrame(QRectF(kSide, kBannerHeight + 5, bounds.width() - 2 * kSide, kBandHeight - 10));
    m_segmBtn->setTintColor(ui::theme::accent());
    m_segmBtn->setSelectedSegmentIndex(0);
    m_segmBtn->addIndexObserver(lifetime().guard([this](int index) { topSegmentShown(index); }));
    m_segmBtn->addAction(kit::ControlEvent::ValueChanged,
                         lifetime().guard([this] { segmentedControlDelegate(m_segmBtn->selectedSegmentIndex()); }));
    m_headerArea->addSubview(m_segmBtn);
    view()->addSubview(m_headerArea);

    // Added after the header area so that it lies above the banner and receives the taps there.
    m_backButton = new kit::Button(QRectF(10, 24, 32, 32));
    m_backButton->setObjectName(QStringLiteral("doctorBackButton"));
    m_backButton->setImage(kit::Image::named(QStringLiteral("navi_default_back@2x.png")));
    m_backButton->setBackgroundColor(kit::rgb(0, 0, 0, 0.3));
    m_backButton->setCornerRadius(16);
    m_backButton->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { gotoBackButton(); }));
    view()->addSubview(m_backButton);

    // The strip and its divider are made once here but get no parent yet. cellForRow moves them
    // into the strip's row, so the scroll position and selection outlive table reloads.
    m_deptStrip = new kit::ScrollView(QRectF(0, 5, bounds.width() - 2 * kSide - 20, 30));
    m_deptStrip->setShowsHorizontalScrollIndicator(false);
    // The divider under the strip, drawn in the strip's row.
    m_stripDivider = new kit::ImageView(QRectF(0, 40, bounds.width() - 2 * kSide, 1));
    m_stripDivider->setObjectName(QStringLiteral("stripDivider"));
    m_stripDivider->setImage(kit::Image::named(QStringLiteral("strip_divider.svg")));
    m_stripDivider->setContentMode(kit::ContentMode::ScaleToFill);

    // Also without a parent until cellForRow places it in the introduction row. It exists this
    // early because introductionHeight measures it before that row is built.
    m_introLabel = new QLabel();
    m_introLabel->setTextFormat(Qt::RichText);   // markup only: no script, no links followed
    m_introLabel->setOpenExternalLinks(false);
    m_introLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_introLabel->setWordWrap(true);

    auto* host = tableHost();
    m_tableView = new kit::TableView(tableFrame(), kit::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The card, strip and introduction rows share a class but not a reuse id. A cell that hosts
    // the strip or the introduction label is therefore not handed out as an ordinary card.
    m_tableView->registerCell(kCardId, [] { return new DoctorInfoCardCell(kit::TableViewCell::Style::Default, kCardId); });
    m_tableView->registerCell(kStripId, [] { return new DoctorInfoCardCell(kit::TableViewCell::Style::Default, kStripId); });
    m_tableView->registerCell(kIntroId, [] { return new DoctorInfoCardCell(kit::TableViewCell::Style::Default, kIntroId); });
    m_tableView->registerCell(kScheduleId, [] { return new ScheduleCell(kit::TableViewCell::Style::Default, kScheduleId); });
    m_tableView->registerCell(kRulesId, [] { return new DoctorInfoLastCell(kit::TableViewCell::Style::Default, kRulesId); });
    m_tableView->registerCell(kEmptyId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kEmptyId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
        return cell;
    });
    // A host that is a kit view takes the table as a subview; a plain widget becomes its parent
    // directly.
    if (auto* hostView = qobject_cast<kit::View*>(host)) hostView->addSubview(m_tableView);
    else m_tableView->setParent(host);
    // Qt hides a widget when its parent is set, so the table has to be shown explicitly.
    m_tableView->show();
}

// ---- appearing and leaving ----

void DoctorInfoViewControllerBase::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Lets schedules be tapped again after returning from the page that pickSchedule opened.
    m_opening = false;
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
    if (scrollsToTopOnAppear() && m_tableView) m_tableView->scrollToTop(false);
    // Coming back from another page keeps the data and the chosen segment; only a push goes on to
    // load everything.
    if (!isPush()) {
        // Back from the sign-in page a run-out session opened over this one:
        // what it missed is asked for again.
        if (m_reloadOnReturn) {
            m_reloadOnReturn = false;
            loadDoctorInfo();
        }
        return;
    }
    // A full load follows anyway, so a pending reload from before is dropped.
    m_reloadOnReturn = false;
    // A schedule picked earlier must not remain in the shared order while this visit has none
    // chosen.
    session::OrderInfoManager::shareManager()->selectedSchedule = nullptr;
    loadDoctorInfo();
    loadHospitalInfo();
    // Kept apart for pickSchedule, which sends "0" when no action was ever given.
    if (parameters().contains(QStringLiteral("action"))) m_orderAction = param("action");
    if (m_segmBtn) {
        // Set again here because this visit's parameters may name another flow than those present
        // when the view was built.
        m_segmBtn->setTitleForSegment(isSameDayFlow() ? QStringLiteral("当日挂号") : QStringLiteral("预约挂号"), 1);
        // A doctorListType of 2 opens the page on the booking segment; other values, or no
        // parameters, open it on the introduction.
        const bool booking = !parameters().isEmpty() &&
                             kit::intValue(parameters().value(QStringLiteral("doctorListType"))) == 2;
        m_segmBtn->setSelectedSegmentIndex(booking ? 1 : 0);
    }
    if (m_tableView) m_tableView->reloadData();
}

void DoctorInfoViewControllerBase::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The bar is hidden for this page only, so the next page gets it back.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
}

void DoctorInfoViewControllerBase::viewDidAppear(bool animated) {
    app::PMViewController::viewDidAppear(animated);
    // The page is in view again, so nothing is owed to visitDidEnd; the next disappearance decides
    // afresh.
    m_campusKept = false;
}

void DoctorInfoViewControllerBase::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // The rules are folded again whenever the page goes out of view.
    m_status = false;
    if (!switchesCampus()) return;
    // Leaving for good restores the header at once. Otherwise the switch stays, and m_campusKept
    // tells visitDidEnd to undo it should the page be removed while covered.
    if (leftItsStack()) {
        m_campusKept = false;
        m_selectBranchHospitalId.clear();
        restoreCampusHeader();
    } else {
        m_campusKept = true;
    }
}

void DoctorInfoViewControllerBase::resetForNewVisit() {
    // The last doctor's schedules never show while this visit's load.
    ++m_scheduleGeneration;
    m_scheduleList.clear();
    // Makes the empty list read as loading, not as a doctor without schedules, until a request has
    // ended.
    m_loadingSchedules = true;
    m_opening = false;
}

// Off its stack: what is still under way was asked for a visit that is over,
// and must not go back, answer or reload over the screen shown now.
void DoctorInfoViewControllerBase::visitDidEnd() {
    // Both tasks are created on first use, so either may still be null here.
    if (m_docInfoTask) m_docInfoTask->cancel();
    if (m_scheduleTask) m_scheduleTask->cancel();
    // Left the stack from above (a pop past this page): the chosen campus
    // comes back.
    if (m_campusKept) {
        m_campusKept = false;
        m_selectBranchHospitalId.clear();
        restoreCampusHeader();
    }
}

// Gone from its stack, or its stack no longer shown; a page pushed above it
// or a modal flow (sign-in) shown over it keeps the switch.
bool DoctorInfoViewControllerBase::leftItsStack() const {
    auto* nav = navigationController();
    if (!nav) return true;
    bool inStack = false;
    for (const auto& vc : nav->viewControllers())
        if (vc.get() == this) inStack = true;
    if (!inStack) return true;
    // Reached only while the page is in the stack, so another page on top means this one is merely
    // covered.
    if (nav->topViewController().get() != this) return false;
    auto* self = const_cast<DoctorInfoViewControllerBase*>(this);
    if (self->rootAncestor() && self->rootAncestor()->presentedViewController()) return false;
    return true;
}

// Writes to both shared clients, so requests through either of them go to the same campus. An
// empty flag removes the header instead of sending an empty value.
void DoctorInfoViewControllerBase::setHospitalHeader(const QString& flag) {
    for (net::VantoroHttpClient* client : {static_cast<net::VantoroHttpClient*>(&net::VantoroHttpClientNew::shareClient()),
                                          &net::VantoroHttpClient::shareClient()}) {
        if (flag.isEmpty()) client->httpHeaders().remove(QStringLiteral("hospital"));
        else client->httpHeaders().insert(QStringLiteral("hospital"), flag);
    }
}

void DoctorInfoViewControllerBase::restoreCampusHeader() {
    // The branch chosen in BranchManage is the reference, so no earlier header value needs to be
    // remembered; without a chosen branch the header is removed.
    const auto selected = home::BranchManage::shareInstance().selectedBranch();
    setHospitalHeader(selected ? selected->flag : QString());
}

void DoctorInfoViewControllerBase::gotoBackButton() {
    if (switchesCampus()) {
        // Done before going back, so that whatever the page below requests while appearing already
        // carries the chosen campus.
        m_selectBranchHospitalId.clear();
        restoreCampusHeader();
    }
    gotoBackPage();
}

// ---- requests ----

void DoctorInfoViewControllerBase::loadDoctorInfo() {
    // Without a doctorId there is nothing to ask for, and the page stays as it is.
    if (parameters().isEmpty() || !parameters().contains(QStringLiteral("doctorId"))) return;
    if (!m_docInfoTask) m_docInfoTask = std::make_unique<DoctorInfoTask>();
    const QVariantMap query{
        {QStringLiteral("doctorId"), parameters().value(QStringLiteral("doctorId"))},
        {QStringLiteral("returnQrCodeUrl"), 0},
        {QStringLiteral("departmentId"), param("deptId")},
    };
    m_docInfoTask->startTaskWithParams(query, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        // The order of these calls matters: reloadData builds the strip and sets its tag, and
        // loadScheduleList reads the department from them. With the old strip still in place the
        // schedules of another department could be requested.
        if (const auto doctor = kit::unwrap<doctors::Doctor>(data)) {
            session::OrderInfoManager::shareManager()->selectedDoctor = doctor;
            reloadData(doctor);
            doctorShown();
            loadScheduleList();
            loadSubRule();
            return;
        }
        // Cancelled because the page was left: the user went elsewhere. Not
        // signed in: the client has opened the sign-in page, which going
        // back would close again.
        const int code = net::Result::codeOf(result);
        if (code == -2) m_reloadOnReturn = true;
        if (code == -9999 || code == -2) return;
        if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message(), 0.3);
        // Any other failure leaves no doctor to show, so the page closes after the message, if
        // there was one.
        gotoBackPage();
    }));
}

void DoctorInfoViewControllerBase::loadHospitalInfo() {
    const auto shared = home::Hospital::shareInstance();
    // The hospital is shared by the whole program; while it is still current, its rules are used
    // without a request.
    if (!shared->needReload()) {
        m_hospital = shared;
        loadSubRule();
        return;
    }
    auto task = std::make_shared<home::HospitalTask>();
    // The callback holds the task, since the local pointer ends with this method and the task is
    // not stored in a member.
    task->hospitalTaskWithParams({}, visit().guard([this, task](const net::ResultPtr&, const QVariant& data) {
        if (!kit::isMap(data)) {
            ui::MixProgressHUD::dismiss();
            return;
        }
        // Fills the shared instance rather than a copy, so later visits can take the shortcut
        // above.
        home::Hospital::shareInstance()->setDic(data.toMap());
        m_hospital = home::Hospital::shareInstance();
        loadSubRule();
    }));
}

void DoctorInfoViewControllerBase::loadDepartmentInfo(const QString& deptId) {
    if (deptId.isEmpty()) return;
    QString id = deptId;
    // The same-day flow asks about the department it was opened for, not the doctor's own, and
    // asks nothing when that parameter is empty.
    if (isSameDayFlow()) {
        id = param("deptId");
        if (id.isEmpty()) return;
    }
    auto task = std::make_shared<DepartmentTask>();
    task->departmentTaskWithParams({{QStringLiteral("hospDeptId"), id}},
                                   visit().guard([this, task](const net::ResultPtr&, const QVariant& data) {
                                       const auto info = kit::unwrap<DepartmentInfo>(data);
                                       if (!info) {
                                           ui::MixProgressHUD::dismiss();
                                           return;
                                       }
                                       m_departmentInfo = info;
                                       loadSubRule();
                                   }));
}

// ---- the doctor and the strip ----

QStringList DoctorInfoViewControllerBase::stripTitles() const {
    // Splitting an empty deptName yields one empty title, not an empty list; reloadData clears
    // that case.
    if (isSameDayFlow()) return param("deptName").split(QLatin1Char(','));
    QStringList titles;
    if (m_doctor)
        for (const auto& dept : m_doctor->hospDepts()) titles << (dept ? textOf(dept->departmentName) : QString());
    return titles;
}

// Returns the position to select, or -1 when nothing matches or there are fewer than two titles.
// As a side effect a match stores that department's hospital id, which
// segmentedControlDeptDelegate later compares with the tapped one.
int DoctorInfoViewControllerBase::preselect(const QStringList& titles) {
    if (titles.size() < 2 || !m_doctor) return -1;
    const auto depts = m_doctor->hospDepts();
    const auto chosen = session::OrderInfoManager::shareManager()->selectedDeparment;
    // In the same-day flow the titles come from the parameters and may differ in number from the
    // doctor's departments, so only positions present in both are tried.
    const int n = int(std::min(titles.size(), depts.size()));
    auto select = [&](int i) {
        m_selectBranchHospitalId = depts[i] ? textOf(depts[i]->hospitalId) : QString();
        return i;
    };
    if (chosen) {
        for (int i = 0; i < n; ++i) {
            // Empty names and ids are excluded, otherwise a blank choice would match the first
            // blank title or department.
            const bool byName = !textOf(chosen->name).isEmpty() && titles[i] == textOf(chosen->name);
            const bool byId = depts[i] && !textOf(chosen->ID).isEmpty() &&
                              textOf(depts[i]->departmentId) == textOf(chosen->ID);
            if (byName || byId) return select(i);
        }
    }
    if (m_variant == Variant::Appointment) {
        // A title "name(campus)" whose campus abbreviation is in the
        // doctor's hospital name.
        const QString hospital = textOf(m_doctor->hospitalName);
        for (int i = 0; i < n; ++i) {
            const int open = int(titles[i].indexOf(QLatin1Char('(')));
            if (open < 0) continue;
            // Takes the two characters after the bracket: "产科(东院)" gives "东院", which matches when
            // the doctor's hospital name contains it.
            const QString abbreviation = titles[i].mid(open + 1, 2);
            // "产科(" has none, and an empty one is in every name.
            if (!abbreviation.isEmpty() && hospital.contains(abbreviation)) return select(i);
        }
    }
    return -1;
}

// Replaces the whole strip. Pass -1 as the selection when no department was recognised; the strip
// then starts at its left end.
void DoctorInfoViewControllerBase::buildStrip(const QStringList& titles, int selected) {
    if (!m_deptStrip) return;
    if (m_segabcBtn) {
        m_segabcBtn->removeFromSuperview();
        // deleteLater waits for the event loop, so a handler of the old control that is still
        // running does not lose its object.
        m_segabcBtn->deleteLater();
        m_segabcBtn = nullptr;
    }
    m_deptStrip->setContentOffset(QPointF(0, 0));
    m_deptStrip->setContentSize(QSizeF(0, 30));
    if (titles.isEmpty()) return;
    m_segabcBtn = new CustomSegmentControl(titles);
    m_segabcBtn->setSelectedSegmentIndex(selected >= 0 ? selected : 0);
    // The tag keeps the -1 although the first segment is shown as selected. departmentIdAt relies
    // on this to use the page's deptId until the user taps a segment.
    m_segabcBtn->setTag(selected);
    double offset = 0;
    // Adds up the segments before the selected one. With position 2 and titles 40 and 30 wide this
    // is 78 + 68 = 146; with -1 the loop does not run.
    for (int i = 0; i < selected; ++i) offset += titleWidth(titles[i], 13) + 38;
    // Wide enough for every name: its width in the 14-point font plus 23 a
    // segment (the segments themselves are narrower).
    double width = 0;
    for (const QString& title : titles) width += titleWidth(title, 14) + 23;
    // A strip that has to scroll gets 50 more at its end. For a visible width of 280, names adding
    // up to 300 make it 350 wide.
    if (width > m_deptStrip->frame().width()) width += 50;
    m_segabcBtn->setFrame(QRectF(0, 0, width, 30));
    m_segabcBtn->addAction(kit::ControlEvent::ValueChanged,
                           lifetime().guard([this] { segmentedControlDeptDelegate(m_segabcBtn->selectedSegmentIndex()); }));
    m_deptStrip->addSubview(m_segabcBtn);
    m_segabcBtn->show();
    m_deptStrip->setContentSize(QSizeF(width, 30));
    // Keeps the strip from scrolling past its end: 350 - 280 allows at most 70, so a wanted offset
    // of 146 becomes 70.
    const double maxOffset = std::max(0.0, width - m_deptStrip->frame().width());
    m_deptStrip->setContentOffset(QPointF(std::min(offset, maxOffset), 0));
}

void DoctorInfoViewControllerBase::reloadData(const doctors::DoctorPtr& doctor) {
    // A null doctor only refreshes the title and the table from what is already held.
    if (!doctor) {
        if (m_doctor) setTitle(textOf(m_doctor->name));
        if (m_tableView) m_tableView->reloadData();
        return;
    }
    m_doctor = doctor;
    loadDepartmentInfo(textOf(doctor->deptId));
    QStringList titles = stripTitles();
    // Drops the single blank title that an empty deptName produces, so no strip with one empty
    // segment appears.
    if (titles.size() == 1 && titles.first().isEmpty() && isSameDayFlow()) titles.clear();
    // Runs before the strip is built, because the strip needs the position for its selection, tag
    // and scroll offset.
    const int selected = preselect(titles);
    buildStrip(titles, selected);
    // Kept in a member because cellForRow sets it again, and put in the label now because the
    // row's height is measured from the label.
    m_introHtml = introductionHtml(textOf(doctor->introduction));
    if (m_introLabel) m_introLabel->setText(m_introHtml);
    setTitle(textOf(doctor->name));
    if (m_tableView) m_tableView->reloadData();
}

// -1 means either that there is no strip or that nothing was preselected and nothing tapped yet.
int DoctorInfoViewControllerBase::stripTag() const { return m_segabcBtn ? m_segabcBtn->tag() : -1; }

int DoctorInfoViewControllerBase::selectedPosition() const {
    // A control without a selection counts as position 0, as does a missing strip.
    return m_segabcBtn ? std::max(0, m_segabcBtn->selectedSegmentIndex()) : 0;
}

// Gives no value when the position lies outside the doctor's departments, which includes a doctor
// who has none. An empty string is different: it stands for a department entry that is null, and
// the caller still sends its request.
std::optional<QString> DoctorInfoViewControllerBase::departmentIdAt(int position) const {
    const auto depts = m_doctor ? m_doctor->hospDepts() : QList<doctors::HospDeptPtr>();
    if (position < 0 || position >= depts.size()) return std::nullopt;
    // Nothing has been recognised or tapped, so the department the page was opened with applies
    // instead of the first one in the strip.
    if (stripTag() == -1) return param("deptId");
    return depts[position] ? textOf(depts[position]->departmentId) : QString();
}

void DoctorInfoViewControllerBase::segmentedControlDeptDelegate(int position) {
    if (!m_segabcBtn) return;
    // Set before the schedules are loaded: from now on departmentIdAt takes the id of the tapped
    // department, no longer the page's parameter.
    m_segabcBtn->setTag(position);
    if (switchesCampus()) {
        const auto depts = m_doctor ? m_doctor->hospDepts() : QList<doctors::HospDeptPtr>();
        // An impossible position ends here, before the header changes or any request starts.
        if (position < 0 || position >= depts.size()) {
            ui::MixProgressHUD::showError(QStringLiteral("非法点击按钮！"));
            return;
        }
        home::BranchManage& branches = home::BranchManage::shareInstance();
        const auto selected = branches.selectedBranch();
        const QString selectedFlag = selected ? selected->flag : QString();
        // A department in the same hospital as the preselected one uses the chosen branch's flag.
        // For another hospital, the first branch with a different flag is taken.
        if (depts[position] && textOf(depts[position]->hospitalId) == m_selectBranchHospitalId) {
            setHospitalHeader(selectedFlag);
        } else {
            for (const auto& branch : branches.branchs()) {
                if (branch && branch->flag != selectedFlag) {
                    setHospitalHeader(branch->flag);
                    break;
                }
            }
        }
    }
    // Comes after the header change, so the request goes to the campus just set.
    loadScheduleList();
}

// ---- schedules ----

void DoctorInfoViewControllerBase::loadScheduleList() {
    // Emptied before the request, as the reply appends to the list.
    m_scheduleList.clear();
    // A reply to a request this one replaces (its cancellation included)
    // neither ends this one's progress nor fills the list.
    const int generation = ++m_scheduleGeneration;
    const auto id = departmentIdAt(selectedPosition());
    if (!id) {
        // Nothing is asked for (a doctor without departments included): the
        // message row says so instead of waiting for ever.
        m_loadingSchedules = false;
        ui::MixProgressHUD::showError(QStringLiteral("非法点击按钮！"));
        if (m_tableView) m_tableView->reloadData();
        return;
    }
    if (!m_scheduleTask) m_scheduleTask = std::make_unique<ScheduleListTask>();
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_loadingSchedules = true;
    // Shows the loading row at once, now that the list is empty and the flag is set.
    if (m_tableView) m_tableView->reloadData();
    const QVariantMap query{
        {QStringLiteral("doctorId"), param("doctorId")},
        {QStringLiteral("hospDeptId"), *id},
        {QStringLiteral("type"), QStringLiteral("0")},
    };
    m_scheduleTask->startTaskWithParams(query, visit().guard([this, generation](const net::ResultPtr& result,
                                                                               const QVariant& data) {
        if (generation != m_scheduleGeneration) return;
        ui::MixProgressHUD::dismiss();
        m_loadingSchedules = false;
        if (net::Result::codeOf(result) == -2) m_reloadOnReturn = true;
        // A list counts as success even when it is empty; the table then says that the doctor has
        // no schedules.
        if (kit::isList(data)) {
            for (const auto& schedule : net::modelsOf<doctors::Schedule>(data)) m_scheduleList.append(schedule);
            if (m_tableView) m_tableView->scrollToTop(true);
            if (m_doctor) setTitle(textOf(m_doctor->name));
        } else if (result && !result->message().isEmpty()) {
            ui::MixProgressHUD::showError(result->message(), 0.3);
        } else if (net::Result::codeOf(result) != -9999) {
            ui::MixProgressHUD::showError(QStringLiteral("获取排班列表失败"), 0.3);
        }
        if (m_tableView) m_tableView->reloadData();
    }));
}

// Adds to the list instead of replacing it, and ends the loading state so that an empty result
// shows the message for no schedules.
void DoctorInfoViewControllerBase::appendSchedules(const QList<doctors::SchedulePtr>& schedules) {
    m_loadingSchedules = false;
    m_scheduleList.append(schedules);
    if (m_tableView) m_tableView->reloadData();
}

QString DoctorInfoViewControllerBase::weekFromDateString(const QString& date) {
    static const QStringList week{QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                  QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                  QStringLiteral("星期六")};
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    // A text in another format gives no weekday, so the schedule row shows an empty place for it.
    if (!day.isValid()) return QString();
    // The remainder moves Sunday from 7 to index 0 and leaves the other days alone, so Wednesday
    // stays 3.
    return week[day.dayOfWeek() % 7];   // Qt: Monday 1 ... Sunday 7
}

// An empty answer tells pickSchedule to ignore the tap without a message. Status 3 is answered
// only in the same-day variant.
QString DoctorInfoViewControllerBase::statusAnswer(int status) const {
    switch (status) {
    case 0: return QStringLiteral("该排班已截止");
    case 1: return QStringLiteral("该排班已停诊");
    case 2: return QStringLiteral("该排班已停止");
    case 3: return m_variant == Variant::SameDay ? QStringLiteral("该排班已约满") : QString();
    case 4: return QString();
    case 5: return QStringLiteral("该排班暂无预约");
    default: return QStringLiteral("该排班不可预约");
    }
}

void DoctorInfoViewControllerBase::pickSchedule(int row) {
    // Also catches a tap on the message row, which is row 0 while the list is empty.
    if (row < 0 || row >= m_scheduleList.size()) return;
    const auto schedule = m_scheduleList[row];
    if (!schedule) return;
    if (schedule->status != doctors::ScheduleStatusBookable) {
        const QString answer = statusAnswer(schedule->status);
        if (!answer.isEmpty()) ui::MixProgressHUD::showError(answer);
        return;
    }
    // A second tap before the next page has shown opens nothing more.
    if (m_opening) return;
    m_opening = true;
    auto* order = session::OrderInfoManager::shareManager();
    // Stored before any page opens, so the choice is already in the shared order on each of the
    // three ways out below.
    order->selectedSchedule = schedule;
    // The department comes from the schedule, not from the strip. preselect reads this shared
    // choice the next time a doctor is loaded.
    auto dept = std::make_shared<session::Department>();
    dept->ID = schedule->hosDeptId;
    dept->name = schedule->hosDeptName;
    order->selectedDeparment = dept;

    // What this tap hands on goes with it, not into this page's own
    // parameters, where a later tap would find it.
    QVariantMap params = parameters();
    params.insert(QStringLiteral("shiftCaseId"), schedule->ID);
    params.insert(QStringLiteral("action"), m_orderAction.isEmpty() ? QStringLiteral("0") : m_orderAction);
    session::UserCenter& center = session::UserCenter::shareCenter();
    // Nobody is signed in: the sign-in page opens without the schedule's parameters, and this tap
    // ends here.
    if (!center.isLogined()) {
        gotoPage(QStringLiteral("S10017"));
        return;
    }
    // A same-day registration is confirmed on its own screen, without the
    // appointment's SMS step.
    const QString confirmPage = confirmPageId();
    const auto profile = center.profile();
    // Only a value of 1 goes straight to the confirm page. A missing profile or another value
    // takes the detour below, which carries the confirm page's id along.
    if (profile && kit::intValue(profile->isRealNameVerify) == 1) {
        gotoPage(confirmPage, params);
        return;
    }
    params.insert(QStringLiteral("nextPageId"), confirmPage);
    gotoPage(QStringLiteral("S30019"), params);
}

// ---- rules ----

void DoctorInfoViewControllerBase::loadSubRule() {
    // Called after the doctor, hospital and department replies alike. It rebuilds everything from
    // what has arrived so far, so the last of them completes the text whatever their order.
    if (m_uiTop && m_doctor) {
        // The pending layout is carried out first, so it does not run later and overwrite the
        // name's width set below.
        m_uiTop->setNeedsLayout();
        m_uiTop->layoutIfNeeded();
        m_uiTop->setImageWithURL(textOf(m_doctor->photo), kit::Image::named(QStringLiteral("expert_small.png")));
        if (auto* name = m_uiTop->lblName()) {
            name->setText(textOf(m_doctor->name));
            QRectF frame = name->frame();
            // Rounded up with 4 to spare: a name measured at 57.2 gets a width of 62.
            frame.setWidth(std::ceil(titleWidth(name->text(), 19)) + 4);
            name->setFrame(frame);
        }
        if (auto* academic = m_uiTop->lblAcademic()) {
            const QString technical = textOf(m_doctor->techicalTitle);
            const QString academical = textOf(m_doctor->academicalTitle);
            // The separator appears only when there is an academic title; the technical title is
            // shown in both cases.
            academic->setText(academical.isEmpty() ? technical
                                                   : QStringLiteral("%1 | %2").arg(technical, academical));
        }
    }
    QString text;
    QList<kit::TextRun> runs;
    if (m_hospital) {
        if (!m_hospital->reserveOpenTime.isEmpty())
            text += QStringLiteral("号源每日") + m_hospital->reserveOpenTime + QStringLiteral("点更新\n\n");
        if (!m_hospital->hospitalRule.isEmpty()) text += m_hospital->hospitalRule + QStringLiteral("\n\n");
    }
    const QString deptRule = m_departmentInfo ? textOf(m_departmentInfo->hospDeptRule) : QString();
    const QString doctorRule = m_doctor ? textOf(m_doctor->rule) : QString();
    // -1 means that the text has no such heading; 0 is a real position, at the very start.
    int deptHeading = -1;
    int doctorHeading = -1;
    if (!deptRule.isEmpty()) {
        // Noted before the heading is appended, when the length equals its start. After a hospital
        // rule of 8 characters and two line breaks, the heading starts at 10.
        deptHeading = int(text.size());
        text += QStringLiteral("科室规则:\n\n") + deptRule + QStringLiteral("\n\n");
    }
    if (!doctorRule.isEmpty()) {
        doctorHeading = int(text.size());
        text += QStringLiteral("医生规则:\n\n") + doctorRule + QStringLiteral("\n");
    }
    const auto heading = [](int at) {
        kit::TextRun run;
        run.start = at;
        // Both headings are four characters and a colon, so one length fits either.
        run.length = 5;
        run.color = kRuleHeading;
        return run;
    };
    if (deptHeading >= 0) {
        runs.append(heading(deptHeading));
        if (doctorHeading >= 0) runs.append(heading(doctorHeading));
    }
    // Text and runs are replaced together, because the runs are positions within exactly this
    // text.
    m_subRuleText = text;
    m_subRuleRuns = runs;
    if (m_tableView) m_tableView->reloadData();
}

void DoctorInfoViewControllerBase::orderDisplay() {
    // Flipped before the reload, since both the row's height and its visible text depend on it.
    m_status = !m_status;
    if (!m_tableView) return;
    const kit::IndexPath rules{rulesSection(), 0};
    if (m_variant == Variant::Appointment) m_tableView->reloadRows({rules});
    else m_tableView->reloadData();
    // Scrolls after the reload, when the rules row already has its new height.
    scrollToRules(rules, m_status);
}

// Opened rules are brought in by their bottom edge. When folded, the appointment variant aligns
// the row with the top, while the same-day variant keeps to the bottom.
void DoctorInfoViewControllerBase::scrollToRules(const kit::IndexPath& rules, bool open) {
    m_tableView->scrollToRow(rules,
                             open || m_variant == Variant::SameDay ? kit::TableView::ScrollPosition::Bottom
                                                                    : kit::TableView::ScrollPosition::Top,
                             false);
}

// ---- segments ----

bool DoctorInfoViewControllerBase::onBookingSegment() const {
    // Before the view is built there is no control, which counts as the introduction segment.
    return m_segmBtn && m_segmBtn->selectedSegmentIndex() == 1;
}

void DoctorInfoViewControllerBase::segmentedControlDelegate(int) {
    if (!m_tableView) return;
    // The same sections hold other rows on each segment, so the whole table has to be read again.
    m_tableView->reloadData();
    if (m_variant == Variant::Appointment) m_tableView->scrollToTop(false);
}

// ---- texts ----

QString DoctorInfoViewControllerBase::filterHTML(const QString& text) {
    // Every piece from a "<" up to the next ">" goes; a "<" with no ">"
    // after it stays as text.
    QString out;
    // "a<b>c<d" becomes "ac<d": the first bracket has its partner and goes with its content, the
    // last one has none. The text only ever shrinks, so reserving its full length is enough.
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('<')) {
            const qsizetype close = text.indexOf(QLatin1Char('>'), i);
            if (close >= 0) {
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

QString DoctorInfoViewControllerBase::introductionHtml(const QString& introduction) {
    QString text = filterHTML(introduction);
    // Tested after filtering, so an introduction made of nothing but tags also gets the
    // placeholder.
    if (text.isEmpty()) text = QStringLiteral("暂无");
    // What is left is text: escaped, so nothing in it reads as markup.
    text = text.toHtmlEscaped();
    // These replacements must follow the escaping, which would turn the inserted tags and entities
    // into visible text. They must also precede the wrapper below, whose tag contains a space that
    // has to stay one.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    // Both values go into a single arg call, so a "%1" inside the introduction is not taken for a
    // placeholder. The size is written as 14.000000px.
    return QStringLiteral("<div style='font-size:%1px;color:#888888;'>%2</div>")
        .arg(QString::asprintf("%f", 14.0), text);
}

// ---- table ----

int DoctorInfoViewControllerBase::numberOfSections(kit::TableView*) {
    // The same-day variant has an extra section 0 of no height. Its other sections are therefore
    // shifted by one, which the offsets in the methods below account for.
    return m_variant == Variant::Appointment ? 3 : 4;
}

int DoctorInfoViewControllerBase::numberOfRows(kit::TableView*, int section) {
    // An empty list still has one row, which carries the loading or no-schedules message.
    if (onBookingSegment() && section == scheduleSection())
        return m_scheduleList.isEmpty() ? 1 : int(m_scheduleList.size());
    return 1;
}

double DoctorInfoViewControllerBase::heightForHeader(kit::TableView*, int) {
    // The appointment variant separates its sections with headers, the same-day variant with
    // footers.
    return m_variant == Variant::Appointment ? 10 : 0;
}

double DoctorInfoViewControllerBase::heightForFooter(kit::TableView*, int section) {
    if (m_variant == Variant::Appointment) return 0;
    // Section 2 is followed by a gap on both segments, section 1 only on the introduction, so on
    // the booking segment the strip touches the schedules.
    if (section == 2 || (section == 1 && !onBookingSegment())) return 15;
    return 0;
}

QWidget* DoctorInfoViewControllerBase::viewForHeader(kit::TableView*, int) {
    auto* gap = new kit::View(QRectF(0, 0, 10, 10));
    gap->setBackgroundColor(Qt::transparent);
    return gap;
}

QWidget* DoctorInfoViewControllerBase::viewForFooter(kit::TableView*, int) {
    auto* gap = new kit::View(QRectF(0, 0, 10, 15));
    gap->setBackgroundColor(Qt::transparent);
    return gap;
}

double DoctorInfoViewControllerBase::introductionHeight() {
    if (!m_introLabel || !m_tableView) return 30;
    // Must equal the width the label gets in cellForRow, or the text would wrap differently from
    // what was measured. A table 300 wide gives 220.
    const int width = int(m_tableView->frame().width() - 80);
    // Short texts still get 30, the same value that is returned before the label or table exists.
    return std::max(30, m_introLabel->heightForWidth(width));
}

double DoctorInfoViewControllerBase::cardHeight(const kit::IndexPath& ip) {
    // A throwaway cell goes through the same configureCard as the real one, so the height returned
    // here and the cell shown later cannot drift apart.
    DoctorInfoCardCell probe(kit::TableViewCell::Style::Default, QString());
    configureCard(&probe, ip);
    return probe.cellHeight();
}

double DoctorInfoViewControllerBase::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    const int offset = m_variant == Variant::SameDay ? 1 : 0;
    if (offset && ip.section == 0) return 0;
    if (onBookingSegment()) {
        if (ip.section == offset) return 45;
        if (ip.section == scheduleSection()) return 66;
        if (m_variant == Variant::Appointment) {
            // Folded rules need just the title line and the button, so nothing is measured.
            if (!m_status) return 45;
            DoctorInfoLastCell probe(kit::TableViewCell::Style::Default, QString());
            // Has to come before the text, which is measured at this width.
            probe.setCardWidth(m_tableView ? m_tableView->frame().width() : 300);
            probe.setDesLabelText(m_subRuleText, m_subRuleRuns);
            return probe.cellHeight();
        }
        if (!m_status) return 50;
        const double width = (m_tableView ? m_tableView->frame().width() : 300) - 40;
        // A table 300 wide measures the rules at 260. A result of 100.3 is rounded up to 101 and
        // becomes a row of 121.
        return std::ceil(kit::TextMeasurer::shared().boundingSize(m_subRuleText, kit::systemFont(14), width).height()) + 20;
    }
    // The label starts at 32, below the title, so the extra 40 also leaves 8 free beneath it.
    if (m_variant == Variant::SameDay && ip.section == 3) return introductionHeight() + 40;
    return cardHeight(ip);
}

void DoctorInfoViewControllerBase::configureCard(DoctorInfoCardCell* cell, const kit::IndexPath& ip) {
    // The width is set first because setDesLableText sizes the text and the cell. Without it the
    // cell would measure at its default of 300.
    cell->setCardWidth(m_tableView ? m_tableView->frame().width() : 300);
    // Undoes showMessage: message rows share this reuse id, so a reused cell may still carry the
    // message.
    cell->textLabel()->setText(QString());
    cell->showSubviews();
    // Shifts the same-day sections so that both variants count hospital, speciality and
    // introduction from 0.
    const int row = ip.section - (m_variant == Variant::SameDay ? 1 : 0);
    const QString none = QStringLiteral("暂无");
    if (row == 0) {
        const QString hospital = m_doctor ? textOf(m_doctor->hospitalName) : QString();
        cell->setTitleLableText(hospital.isEmpty() ? QString() : QStringLiteral(" ") + hospital);
        cell->setTitleLableTextColor(kit::rgb(51, 51, 51));
        cell->setImgViewImage(QStringLiteral("icon_practice.png"));
        QString dept = m_doctor ? textOf(m_doctor->deptName) : QString();
        // Several departments arrive in one text: "A,B" is shown as "A / B".
        dept.replace(QLatin1Char(','), QStringLiteral(" / "));
        cell->setDesLableText(QStringLiteral("   ") + dept);
    } else if (row == 1) {
        const QString feature = m_doctor ? textOf(m_doctor->feature) : QString();
        cell->setTitleLableText(QStringLiteral(" 擅长:"));
        cell->setTitleLableTextColor(ui::theme::accent());
        cell->setImgViewImage(QStringLiteral("icon_speciality.png"));
        cell->setDesLableText(feature.isEmpty() ? none : feature);
    } else {
        const QString intro = m_doctor ? textOf(m_doctor->introduction) : QString();
        cell->setTitleLableText(QStringLiteral(" 简介:"));
        cell->setTitleLableTextColor(ui::theme::accent());
        cell->setImgViewImage(QStringLiteral("icon_introduction.png"));
        cell->setDesLableText(intro.isEmpty() ? none : intro);
    }
}

kit::TableViewCell* DoctorInfoViewControllerBase::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    const int offset = m_variant == Variant::SameDay ? 1 : 0;
    // The row has no height, but the table still expects a cell for it.
    if (offset && ip.section == 0) return table->dequeueReusableCell(kEmptyId);
    const double width = table->frame().width();
    if (onBookingSegment()) {
        if (ip.section == offset) {
            auto* cell = static_cast<DoctorInfoCardCell*>(table->dequeueReusableCell(kStripId));
            cell->hideSubviews();
            // Moved only when this cell does not hold the strip already, as after a reload that
            // dequeues another cell. Being added here takes the strip out of its former cell.
            if (m_deptStrip && m_deptStrip->parentWidget() != cell->contentView()) {
                cell->contentView()->addSubview(m_deptStrip);
                m_deptStrip->setFrame(QRectF(10, 5, width - 20, 30));
                m_deptStrip->show();
                cell->contentView()->addSubview(m_stripDivider);
                m_stripDivider->setFrame(QRectF(10, 40, width - 20, 1));
                m_stripDivider->show();
            }
            return cell;
        }
        if (ip.section == scheduleSection()) {
            if (m_scheduleList.isEmpty()) {
                auto* cell = static_cast<DoctorInfoCardCell*>(table->dequeueReusableCell(kCardId));
                cell->showMessage(m_loadingSchedules ? QStringLiteral("正在请求排班信息...")
                                                     : QStringLiteral("该医生暂时没有排班信息"));
                return cell;
            }
            auto* cell = static_cast<ScheduleCell*>(table->dequeueReusableCell(kScheduleId));
            const auto schedule = m_scheduleList.value(ip.row);
            // value() gives null for a row beyond the list, and the cell is then returned without
            // being filled.
            if (!schedule) return cell;
            const QString date = textOf(schedule->date);
            cell->setTimeText(QStringLiteral("%1 %2 %3").arg(date, weekFromDateString(date), textOf(schedule->apm)));
            cell->setClinicTypeText(textOf(schedule->clinicType));
            cell->setClinicPriceText(util::StrUtils::priceParse(kit::doubleValue(schedule->price)));
            cell->setDeptName(m_doctor ? textOf(m_doctor->deptName) : QString());
            cell->setScheduleStatus(schedule->status);
            const bool bookable = schedule->status == doctors::ScheduleStatusBookable;
            // Only a bookable schedule has its time highlighted, the same test by which
            // pickSchedule lets a tap through.
            cell->setTimeColor(bookable ? kBookable : kGrey);
            cell->setClinicTypeColor(kGrey);
            cell->setClinicPriceColor(kGrey);
            const bool last = ip.row == m_scheduleList.size() - 1;
            // The last row closes the block with rounded corners and no dividing line. Other rows
            // get an empty picture, since a reused cell may have been the last row before.
            cell->roundBottomView()->setImage(last ? kit::Image::stretchableNamed(QStringLiteral("round_bottom.png")) : kit::Image());
            cell->line()->setHidden(last);
            return cell;
        }
        auto* cell = static_cast<DoctorInfoLastCell*>(table->dequeueReusableCell(kRulesId));
        cell->setCardWidth(width);
        // Set even while folded; the label is then merely hidden, and the row's height comes from
        // heightForRow.
        cell->setDesLabelText(m_subRuleText, m_subRuleRuns);
        cell->setIsShowDetail(m_status);
        cell->desLabel()->setHidden(!m_status);
        // Marks the button once it has its action. A reused cell would otherwise collect a second
        // one, and a single tap would open and fold the rules again.
        if (cell->orderBtn()->property("wired").toBool() == false) {
            cell->orderBtn()->setProperty("wired", true);
            cell->orderBtn()->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { orderDisplay(); }));
        }
        return cell;
    }
    if (m_variant == Variant::SameDay && ip.section == 3) {
        auto* cell = static_cast<DoctorInfoCardCell*>(table->dequeueReusableCell(kIntroId));
        cell->setCardWidth(width);
        cell->textLabel()->setText(QString());
        cell->showSubviews();
        cell->setTitleLableText(QStringLiteral(" 简介:"));
        cell->setImgViewImage(QStringLiteral("icon_introduction.png"));
        cell->setDesLableText(QString());
        // The cell's own text label gives way to the rich-text label placed below.
        cell->desLabel()->setHidden(true);
        if (m_introLabel) {
            // As with the strip, the one label moves to whichever cell is shown, and changing its
            // parent hides it until show is called.
            if (m_introLabel->parentWidget() != cell->contentView()) {
                m_introLabel->setParent(cell->contentView());
                m_introLabel->show();
            }
            m_introLabel->setText(m_introHtml);
            // Uses the same width and height as introductionHeight and heightForRow, so the text
            // fits the row reserved for it.
            m_introLabel->setGeometry(QRect(DoctorInfoCardCell::kInset, 32, int(width - 80), int(introductionHeight())));
        }
        return cell;
    }
    auto* cell = static_cast<DoctorInfoCardCell*>(table->dequeueReusableCell(kCardId));
    configureCard(cell, ip);
    return cell;
}

void DoctorInfoViewControllerBase::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Cards, the strip and the rules row do not react to selection; the rules open through their
    // button alone.
    if (!onBookingSegment() || ip.section != scheduleSection()) return;
    pickSchedule(ip.row);
}
