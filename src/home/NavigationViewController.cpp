/*
 * Shows a hospital record as a card with two fixed rows below it, each in a section of its own, so
 * that the section number selects the cell, the height and the target page. gethospitalInfo fills
 * m_hospital either from the shared record or from a request, and showTable then reloads the
 * table, which reads the record back through the data source methods. viewDidLoad has to run
 * first, as it makes the table. A failed request hides the table until a later load succeeds.
 */
#include "NavigationViewController.h"

#include "ui/Theme.h"

#include "HospitalTask.h"
#include "NavigationDefaultCell.h"

#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"

namespace home {

namespace {
const QColor kNavigationBackground(235, 237, 240);   // RGB(235, 237, 240)

// A new view on each call, because a widget has only one parent and so two cells cannot share it.
QWidget* whiteRowBackground() {
    auto* v = new kit::View;
    v->setBackgroundColor(Qt::white);
    return v;
}
} // namespace

NavigationViewController::NavigationViewController() = default;

NavigationViewController::~NavigationViewController() {
    // The table can still be alive here, as the QPointer shows; clearing both pointers keeps it
    // from calling into an object whose destructor has run.
    if (m_navTableView) {
        m_navTableView->setDataSource(nullptr);
        m_navTableView->setDelegate(nullptr);
    }
}

void NavigationViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("医院导航"));
    view()->setBackgroundColor(kNavigationBackground);
    constexpr double top = ui::theme::kTopBarHeight;
    // Inset by 10 on either side: a view 375 wide gives a table 355 wide, and this width is what
    // the cells and row heights are worked out from.
    m_navTableView = new kit::TableView(QRectF(10, top, view()->frame().width() - 20, view()->frame().height() - top),
                                        kit::TableView::Style::Plain, view());
    m_navTableView->setBackgroundColor(Qt::transparent);
    m_navTableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_navTableView->setShowsVerticalScrollIndicator(false);
    m_navTableView->setDataSource(this);
    m_navTableView->setDelegate(this);
}

void NavigationViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (isPush()) gethospitalInfo();
}

void NavigationViewController::showTable() {
    if (!m_navTableView) return;
    m_navTableView->show();
    m_navTableView->reloadData();
}

void NavigationViewController::gethospitalInfo() {
    HospitalPtr shared = Hospital::shareInstance();
    if (!shared->needReload()) {
        m_hospital = shared;
        showTable();
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    if (!m_task) m_task = std::make_unique<HospitalTask>();
    m_task->hospitalTaskWithParams({}, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0) {
            HospitalPtr hospital = Hospital::shareInstance();
            // Data that is not a map leaves the shared record as it was, and the menu then shows
            // that.
            if (kit::isMap(data)) hospital->setDic(data.toMap());
            m_hospital = hospital;
            showTable();
            return;
        }
        // A cancelled request has nothing to say.
        if (!result || net::Result::codeOf(result) == -9999) return;
        // showTable undoes this on the next successful load; until then no rows stand under the
        // error message.
        if (m_navTableView) m_navTableView->hide();
        const QString message = result->message().isEmpty() ? QStringLiteral("加载失败") : result->message();
        // Not over the next screen, when the menu is left meanwhile.
        kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
    }));
}

// Does nothing without a login; otherwise it loads the record as a push would.
void NavigationViewController::fetchLoginInfoEvent() {
    if (session::UserCenter::shareCenter().isLogined()) gethospitalInfo();
}

void NavigationViewController::showDetail(kit::Button*) { gotoPage(QStringLiteral("S10012")); }

kit::TableViewCell* NavigationViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    const double W = table->frame().width();
    if (ip.section == 0) {
        auto* cell = qobject_cast<NavigationContactCell*>(table->dequeueReusableCell(QStringLiteral("NavigationContactCell")));
        if (!cell) {
            cell = new NavigationContactCell(QStringLiteral("NavigationContactCell"), QSizeF(W, 125));
            cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
            cell->setBackgroundView(whiteRowBackground());
        }
        // Set for a reused cell as well as a new one, so that the card follows the current record.
        cell->setContantCell(m_hospital);
        return cell;
    }
    auto* cell = qobject_cast<NavigationDefaultCell*>(table->dequeueReusableCell(QStringLiteral("NavigationDefaultCell")));
    if (!cell) {
        cell = new NavigationDefaultCell(QStringLiteral("NavigationDefaultCell"), QSizeF(W, 60));
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        cell->setBackgroundView(whiteRowBackground());
    }
    cell->setNameLabelWithText(ip.section == 1 ? QStringLiteral("地图导航") : QStringLiteral("周边导航"));
    return cell;
}

double NavigationViewController::heightForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.section != 0) return 60;
    double height = 125;
    if (m_hospital) {
        // Measured as the card lays its texts out, at the card's own width
        // (the row's, less the disclosure mark).
        const double card = kit::TableViewCell::contentViewWidth(table->frame().width(),
                                                             kit::TableViewCell::AccessoryType::DisclosureIndicator);
        const double address = NavigationContactCell::valueHeight(m_hospital->hospitalAddress, card);
        const double phone = NavigationContactCell::valueHeight(m_hospital->hospitalPhone, card);
        // The 125 already holds up to 20 for each text, so only the excess is added: an address 58
        // high and a telephone 20 high give 125 + 38 = 163.
        if (address > 20) height += address - 20;
        if (phone > 20) height += phone - 20;
    }
    return height;
}

QWidget* NavigationViewController::viewForHeader(kit::TableView*, int) {
    auto* header = new kit::View(QRectF(0, 0, 10, 10));
    header->setBackgroundColor(Qt::transparent);
    return header;
}

void NavigationViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    static const char* const targets[] = {"S10012", "S10013", "S10015"};
    // Keeps the index inside the three targets, which stand in section order.
    if (ip.section < 0 || ip.section > 2) return;
    QVariantMap params{{QStringLiteral("Hospital"), kit::wrap(m_hospital)}};
    setParameters(params);
    gotoPage(QString::fromLatin1(targets[ip.section]), params);
}

} // namespace home
