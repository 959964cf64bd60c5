/*
 * Shows the user's orders, one table section for each, and fetches further pages as the table is
 * scrolled. loadFirstPage empties the list and asks for page 1; takeList stores what arrives, and
 * a loading section at the end calls loadNextPage when its cell is built. m_orderList holds the
 * raw items and the counts, m_orders the models for the cells, and the two must change together.
 * m_generation tells which list a reply belongs to, and m_loading holds back further page requests
 * while one is running.
 */
#include "OrderListViewController.h"

#include "OrderResult.h"
#include "SubscribeCell.h"

#include "app/PageManager.h"
#include "ui/LoadingViewCell.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"

namespace booking {

namespace {
const QString kLoadingId = QStringLiteral("OrderListLoadingCell");

QList<OrderResultPtr> ordersOf(const std::shared_ptr<net::List>& list) {
    return list ? net::modelsOf<OrderResult>(list->items) : QList<OrderResultPtr>();
}
} // namespace

// With hidesTable the table itself is hidden while there is nothing to show and when the screen is
// left; without it the empty view just lies over the table.
OrderListViewController::OrderListViewController(QString title, QString emptyText, bool hidesTable)
    : m_title(std::move(title)), m_emptyText(std::move(emptyText)), m_hidesTable(hidesTable) {}

SubscribeOrderListViewController::SubscribeOrderListViewController()
    : OrderListViewController(QStringLiteral("我的预约"), QStringLiteral("您暂无预约信息"), false) {}

DenghoOrderListViewController::DenghoOrderListViewController()
    : OrderListViewController(QStringLiteral("我的挂号"), QStringLiteral("您暂无挂号信息"), true) {}

void OrderListViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(m_title);
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const QSizeF size = view()->frame().size();
    constexpr double top = ui::theme::kTopBarHeight;
    m_tableView = new kit::TableView(QRectF(10, top, size.width() - 20, size.height() - top), kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(ui::theme::cardPageBackground());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(SubscribeCell::identifier(), [] { return new SubscribeCell; });
    m_tableView->registerCell(kLoadingId, [] {
        auto* cell = new ui::LoadingViewCell(kit::TableViewCell::Style::Default, kLoadingId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    });
}

void OrderListViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only the presence of the key counts, not its value; without it the list already loaded is
    // kept.
    if (parameters().contains(QStringLiteral("needReload"))) {
        // Backed out of the sign-in page the refused load opened: the empty
        // list, and back leads on; a push or a sign-in asks again.
        if (backedOutOfSignIn()) {
            m_orderList.reset();
            m_orders.clear();
            if (m_tableView) m_tableView->reloadData();
            showNoDataView(true);
        } else {
            loadFirstPage();
        }
    }
    // Only a push goes back to the top, so a return from a later screen does not scroll the list.
    if (isPush() && m_tableView) m_tableView->scrollToTop(true);
}

void OrderListViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    if (m_hidesTable && m_tableView) m_tableView->hide();
}

// Counts the raw items, and is 0 without a list or when the items are not a list. Sections and
// paging both rest on this number.
int OrderListViewController::orderCount() const {
    return m_orderList && kit::isList(m_orderList->items) ? int(m_orderList->items.toList().size()) : 0;
}

bool OrderListViewController::shouldLoadNextPage() const {
    // The count comes first because it is 0 without a list, which keeps m_orderList from being
    // read while null. With 10 of 23 orders loaded there is more to fetch, with 23 of 23 there is
    // not.
    return orderCount() > 0 && orderCount() < m_orderList->recordCount;
}

void OrderListViewController::loadFirstPage() {
    m_orderList.reset();
    m_orders.clear();
    m_tableView->reloadData();
    // "No orders" belongs to the last answer, not to the one awaited.
    if (m_noDataView) m_noDataView->hide();
    // A page still on its way belongs to the list being replaced.
    const int generation = ++m_generation;
    // Also holds back loadNextPage until page 1 has been answered.
    m_loading = true;
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    if (!m_task) m_task = std::make_unique<MyOrdersTask>();
    m_task->startTaskWithParams(
        {{QStringLiteral("pageNo"), QStringLiteral("1")}, {QStringLiteral("pageSize"), QStringLiteral("10")}},
        visit().guard([this, generation](const net::ResultPtr& result, const QVariant& data) {
            // An outdated reply leaves before it touches m_loading or the progress display, which
            // by now belong to the newer request.
            if (generation != m_generation) return;
            m_loading = false;
            ui::MixProgressHUD::dismiss();
            const auto list = kit::unwrap<net::List>(data);
            if (net::TaskBase::codeAndFlagZero(result) && result) {
                // An accepted reply without a list or without orders leads to the empty view.
                if (list && orderCount() == 0 && !ordersOf(list).isEmpty()) {
                    showNoDataView(false);
                    takeList(list);
                } else {
                    showNoDataView(true);
                }
                return;
            }
            noteRefusedLoad(result);
            if (result && !result->message().isEmpty()) {
                showNoDataView(true);
                ui::MixProgressHUD::showError(result->message());
            }
        }));
}

void OrderListViewController::loadNextPage() {
    // The loading cell may be built several times while a page is on its way; the flag turns that
    // into one request.
    if (!shouldLoadNextPage() || m_loading) return;
    m_loading = true;
    // Read but not raised, since the next page belongs to the same list; only loadFirstPage starts
    // a new generation.
    const int generation = m_generation;
    const int expected = m_orderList->pageNo + 1;
    // The task exists by now: there is something to continue only after loadFirstPage, which makes
    // it, has stored a list.
    m_task->startTaskWithParams(
        {{QStringLiteral("pageNo"), expected}, {QStringLiteral("pageSize"), m_orderList->pageSize}},
        visit().guard([this, generation, expected](const net::ResultPtr& result, const QVariant& data) {
            if (generation != m_generation) return;
            // Cleared for a refusal too, so that the loading cell can ask again the next time it
            // is built.
            m_loading = false;
            const auto list = kit::unwrap<net::List>(data);
            if (net::TaskBase::codeAndFlagZero(result) && result) {
                // After page 1 only page 2 is accepted; a reply with another page number is
                // dropped, so it cannot be appended in the wrong place.
                if (list && list->pageNo == expected) takeList(list);
                return;
            }
            if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message());
        }));
}

// Page 1 replaces the list and later pages extend it. Items and models are added in the same
// order, because cellForRow uses a section number counted from the items as an index into
// m_orders.
void OrderListViewController::takeList(const std::shared_ptr<net::List>& list) {
    if (list->pageNo == 1 || !m_orderList) {
        m_orderList = list;
        m_orders = ordersOf(list);
    } else {
        m_orderList->appendList(*list);
        m_orders += ordersOf(list);
    }
    if (m_tableView) {
        m_tableView->show();
        m_tableView->reloadData();
    }
}

void OrderListViewController::showNoDataView(bool show) {
    if (!show) {
        if (m_noDataView) m_noDataView->hide();
        if (m_hidesTable && m_tableView) m_tableView->show();
        return;
    }
    if (!m_noDataView) {
        // Built once, on first need, with the table's frame, so viewDidLoad must have made the
        // table before. Later calls only show it again and raise it above the table.
        m_noDataView = new kit::View(m_tableView->frame(), view());
        m_noDataView->setBackgroundColor(ui::theme::cardPageBackground());
        auto* label = new kit::Label(QRectF(0, 20, m_tableView->frame().width(), 30), m_noDataView);
        label->setFont(kit::systemFont(20));
        label->setTextColor(Qt::lightGray);
        label->setTextAlignment(Qt::AlignCenter);
        label->setText(m_emptyText);
    }
    m_noDataView->show();
    m_noDataView->raise();
    if (m_hidesTable && m_tableView) m_tableView->hide();
}

// With 10 of 23 orders loaded this gives 11 sections, the last being the loading one; with all 23
// loaded it gives 23.
int OrderListViewController::numberOfSections(kit::TableView*) { return orderCount() + (shouldLoadNextPage() ? 1 : 0); }

kit::TableViewCell* OrderListViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.section >= orderCount()) {
        auto* loading = static_cast<ui::LoadingViewCell*>(table->dequeueReusableCell(kLoadingId));
        loading->startAnimating();
        // Building this cell is what asks for the next page, so paging follows the scrolling
        // without a scroll handler.
        loadNextPage();
        return loading;
    }
    auto* cell = static_cast<SubscribeCell*>(table->dequeueReusableCell(SubscribeCell::identifier()));
    if (ip.section < m_orders.size()) cell->setOrder(*m_orders[ip.section]);
    return cell;
}

QWidget* OrderListViewController::viewForHeader(kit::TableView*, int) {
    auto* spacer = new kit::View(QRectF(0, 0, 300, 10));
    spacer->setBackgroundColor(ui::theme::cardPageBackground());
    return spacer;
}

void OrderListViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // The loading section comes after the last order, so a tap on it opens nothing.
    if (ip.section >= m_orders.size()) return;
    gotoPage(QStringLiteral("S30003"), {{QStringLiteral("orderParam"), kit::wrap(m_orders[ip.section])}});
}

} // namespace booking
