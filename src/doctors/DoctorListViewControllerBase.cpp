/*
 * Drives a doctor list from its DoctorPager: a fresh opening resets the pager and sends the first
 * request, a page taken in redraws the table and the count, and the spinner row coming into view
 * requests the next page. Subclasses supply the query, the count text, the slot mark and the
 * target page through virtual hooks. The table methods read the pager directly and keep no copy of
 * the rows, so the table has to be reloaded whenever the pager's list changes.
 */
#include "DoctorListViewControllerBase.h"

#include "DoctorInfoCell.h"

#include "session/OrderInfoManager.h"
#include "ui/LoadingViewCell.h"
#include "ui/MixProgressHUD.h"
#include "util/StrUtils.h"

#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

namespace {
constexpr double kListTop = ui::theme::kTopBarHeight;
constexpr double kListTitleHeight = 35;
}

// For a first page that succeeds the pager calls onPage before onFirstReply, so the table is
// already redrawn when the loading HUD goes. A failed one calls only onFirstReply, which is why
// that callback reloads too.
DoctorListViewControllerBase::DoctorListViewControllerBase(DoctorPager::Kind kind) : m_pager(kind) {
    m_pager.onPage = [this](bool firstPage) { pageTaken(firstPage); };
    m_pager.onFirstReply = [this] {
        ui::MixProgressHUD::dismiss();
        // A failed first page emptied the list: no rows left to tap.
        if (m_tableView && m_pager.doctorCount() == 0) m_tableView->reloadData();
    };
}

// The pager is a member and still alive while this body runs; emptying its callbacks keeps it from
// calling into a page that is being torn down.
DoctorListViewControllerBase::~DoctorListViewControllerBase() {
    m_pager.onPage = nullptr;
    m_pager.onFirstReply = nullptr;
}

void DoctorListViewControllerBase::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    m_lblTitle = new kit::Label(QRectF(0, kListTop, bounds.width(), kListTitleHeight));
    m_lblTitle->setFont(ui::theme::bodyFont());
    m_lblTitle->setTextColor(Qt::gray);
    m_lblTitle->setTextAlignment(Qt::AlignCenter);
    view()->addSubview(m_lblTitle);

    // Inset by 5 on each side and placed below the count label: bounds 320 wide give a table 310
    // wide.
    m_tableView = new kit::TableView(QRectF(5, kListTop + kListTitleHeight, bounds.width() - 10, bounds.height() - kListTop - kListTitleHeight),
                                     kit::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setRowHeight(DoctorInfoCell::rowHeight());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // cellForRow casts dequeued cells without a check, so each identifier must stay registered
    // with the cell class it is cast to there.
    m_tableView->registerCell(doctorCellIdentifier(), [] {
        return new DoctorInfoCell(kit::TableViewCell::Style::Default, doctorCellIdentifier());
    });
    m_tableView->registerCell(loadingIdentifier(), [] {
        auto* cell = new ui::LoadingViewCell(kit::TableViewCell::Style::Default, loadingIdentifier());
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::None);
        return cell;
    });
    view()->addSubview(m_tableView);
}

QString DoctorListViewControllerBase::deptName() const {
    return kit::stringValue(parameters().value(QStringLiteral("deptName")));
}

// The match is exact: a longer name that merely contains one of these, or an empty name, gives
// false.
bool DoctorListViewControllerBase::isOnSiteDepartment() const {
    const QString name = deptName();
    return name == QStringLiteral("产科") || name == QStringLiteral("围产医学");
}

void DoctorListViewControllerBase::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Coming back from a doctor's page shows the pages already loaded.
    if (!isPush()) return;
    // The pager is reset before the reload because the row count is read from it; the other way
    // round the old doctors would stay on screen.
    m_pager.reset();
    if (m_tableView) m_tableView->reloadData();
    if (m_lblTitle) m_lblTitle->setText(QString());
    didClear();
    const QString name = deptName();
    setTitle(name.isEmpty() ? QStringLiteral("手机挂号") : name);
    session::OrderInfoManager::shareManager()->selectedDoctor = nullptr;

    // A missing department id ends the opening before the HUD is shown, so no spinner is left
    // waiting for a reply that was never requested.
    if (util::StrUtils::isEmpty(parameters().value(QStringLiteral("deptId")))) {
        gotoBackPage();
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_pager.requestFirstPage(firstPageQuery());
}

// Only a first page scrolls to the top; a later page is added below, and scrolling would lose the
// user's place. The count shown is the pager's recordCount, not the number of rows loaded so far.
void DoctorListViewControllerBase::pageTaken(bool firstPage) {
    if (!m_tableView) return;
    m_tableView->reloadData();
    if (firstPage) m_tableView->scrollToTop(false);
    if (m_lblTitle) m_lblTitle->setText(countFormat().arg(m_pager.recordCount()));
}

// With 10 of 23 doctors loaded and more to come this gives 11 rows, the spinner being row 10; once
// paging has ended only the doctors' rows remain.
int DoctorListViewControllerBase::numberOfRows(kit::TableView*, int) {
    return m_pager.doctorCount() + (m_pager.shouldLoadNextPage() ? 1 : 0);
}

double DoctorListViewControllerBase::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    return ip.row < m_pager.doctorCount() ? DoctorInfoCell::rowHeight() : 44;
}

// A row at or past doctorCount is the spinner. heightForRow and willDisplayCell make the same
// test, so change all three together.
kit::TableViewCell* DoctorListViewControllerBase::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.row >= m_pager.doctorCount()) {
        auto* cell = static_cast<ui::LoadingViewCell*>(table->dequeueReusableCell(loadingIdentifier()));
        cell->startAnimating();
        return cell;
    }
    auto* cell = static_cast<DoctorInfoCell*>(table->dequeueReusableCell(doctorCellIdentifier()));
    const auto doctor = m_pager.doctorAt(ip.row);
    // Cells are reused, so the on-site flag is written for each doctor row even when false;
    // otherwise a row could keep the look of the one it showed before.
    cell->setXianchangyuyue(isOnSiteDepartment());
    cell->setDoctorInfo(doctor);
    setMark(cell, doctor);
    return cell;
}

// May run repeatedly for the same spinner row; the pager ignores the request while another is
// under way or when no further page exists.
void DoctorListViewControllerBase::willDisplayCell(kit::TableView*, kit::TableViewCell*, const kit::IndexPath& ip) {
    if (ip.row >= m_pager.doctorCount()) m_pager.requestNextPage();
}

void DoctorListViewControllerBase::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // The spinner row has no doctor behind it, so a tap there goes no further and leaves the
    // recorded doctor alone.
    const auto doctor = m_pager.doctorAt(ip.row);
    if (!doctor) return;
    session::OrderInfoManager::shareManager()->selectedDoctor = doctor;
    // The doctor goes with this tap, not into this page's own parameters.
    QVariantMap params = parameters();
    params.insert(QStringLiteral("doctorId"), doctor->ID);
    // Kept as a statement of its own: the hook may add keys to params, and these must be in place
    // before gotoPage receives the map.
    const QString page = pageForTappedDoctor(doctor, params);
    gotoPage(page, params);
}
