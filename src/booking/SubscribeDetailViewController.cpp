/*
 * Loads one order by its number and turns the reply into table rows, a title and a set of bottom
 * buttons. The opener's "orderParam" gives the number for loading and cancelling, while paying and
 * booking again work on the loaded order. m_order, m_rows and the bar's height change together, in
 * reloadData and clearShownOrder, so table and buttons describe the same order; viewDidLoad must
 * have built the widgets before either runs. Booking again hands its work to a polling helper that
 * waits for the home page.
 */
#include "SubscribeDetailViewController.h"

#include "OrderCell.h"

#include "app/PageManager.h"
#include "session/Department.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"
#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

namespace booking {

namespace {

// Runs `work` with the home page once it tops its stack and has appeared (it
// clears the booking selection when it appears), however long the way there
// takes. Dropped only when the person went elsewhere meanwhile: a page other
// than the home page and the one that asked (`from`) shows on top.
void whenHomeHasAppeared(QPointer<app::PMViewController> from, std::function<void(app::PMViewController*)> work) {
    // Looks at the stack afresh on each call and, while undecided, tries again through a timer, so
    // the wait does not block the UI and has no time limit. A typical run: `from` is still on top,
    // so wait; the home page is on top but has not appeared, so wait; it has appeared, so `work`
    // gets it.
    app::PageManager* router = app::PageManager::shareInstance();
    const app::PMNavigationPtr stack = router->curStack();
    auto* top = stack ? qobject_cast<app::PMViewController*>(stack->topViewController().get()) : nullptr;
    const bool home = top && top->pageInfo() && top->pageInfo()->ID == QLatin1String("S10000");
    if (home && top->bDidAppear()) {
        work(top);
        return;
    }
    // An empty stack or a page still on its way in decides nothing, so both keep waiting. `from`
    // turns null if the asking page is destroyed, and another page that has appeared then still
    // ends the wait.
    if (!home && top && top != from && top->bDidAppear()) return;
    kit::after(0.1, [from, work = std::move(work)] { whenHomeHasAppeared(from, work); });
}

} // namespace

SubscribeDetailViewController::SubscribeDetailViewController() = default;

SubscribeDetailViewController::~SubscribeDetailViewController() = default;

void SubscribeDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("预约详情"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const QSizeF size = view()->frame().size();
    m_originY = ui::theme::kTopBarHeight;
    m_pageHeight = size.height();
    m_tableView = new kit::TableView(QRectF(10, m_originY, size.width() - 20, m_pageHeight - m_originY),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(ui::theme::cardPageBackground());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(OrderCell::identifier(), [] { return new OrderCell; });

    // The bar starts with no height at the page's bottom edge; layOutBar raises it once an order's
    // action is known.
    m_bottomBackView = makeBottomBar(QRectF(0, m_pageHeight, size.width(), 0), view());
    const double w = size.width() - 20;
    m_btnPay = makePayButton(QRectF(10, 10, w, 35), m_bottomBackView);
    m_btnPay->addAction(kit::ControlEvent::TouchUpInside, [this] { payOrder(); });
    m_btnCancel = makeWideButton(QStringLiteral("取消预约"), QRectF(10, 55, w, 35), m_bottomBackView);
    m_btnCancel->addAction(kit::ControlEvent::TouchUpInside, [this] { cancelAction(); });
    // Shares the top slot at y 10 with the pay button; reloadData shows one or the other.
    m_btnResubscribe = makeWideButton(QStringLiteral("复诊预约"), QRectF(10, 10, w, 35), m_bottomBackView);
    m_btnResubscribe->addAction(kit::ControlEvent::TouchUpInside, [this] { gotoDocView(); });
    m_payTips = makePayTips(QRectF(10, 90, size.width() - 20, 20), m_bottomBackView);
    for (QWidget* w : {static_cast<QWidget*>(m_btnPay), static_cast<QWidget*>(m_btnCancel),
                       static_cast<QWidget*>(m_btnResubscribe), static_cast<QWidget*>(m_payTips)})
        w->hide();
}

void SubscribeDetailViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    loadOrderDetail();
}

// Dropping m_order makes payOrder and gotoDocView return at once until the next reply, so a tap
// cannot act on the previous order. The rows go before the table reloads, since it counts them
// through numberOfRows. With the bar at height 0 the table reaches down to the page's end.
void SubscribeDetailViewController::clearShownOrder() {
    m_order.reset();
    m_rows.clear();
    for (QWidget* w : {static_cast<QWidget*>(m_btnPay), static_cast<QWidget*>(m_btnCancel),
                       static_cast<QWidget*>(m_btnResubscribe), static_cast<QWidget*>(m_payTips)})
        w->hide();
    layOutBar(0);
    m_tableView->setFrame(QRectF(10, m_originY, view()->frame().width() - 20, m_pageHeight - m_originY));
    m_tableView->reloadData();
}

// Reads the parameters on each call, since the page may be opened again for another order. While
// the cancel button is busy the load is skipped and what is shown stays.
void SubscribeDetailViewController::loadOrderDetail() {
    const OrderResultPtr param = orderResultIn(parameters(), QStringLiteral("orderParam"));
    // A second alert confirmed while the first cancel is on its way sends nothing.
    if (!param || m_btnCancel->isBusy()) return;
    m_orderParam = param;
    // Another order than the one shown: its rows and buttons go first.
    if (m_order && orderFieldText(m_order->orderNo) != orderFieldText(param->orderNo)) clearShownOrder();
    if (!m_orderDetailTask) m_orderDetailTask = std::make_unique<OrderDetailTask>();
    const QString orderNo = orderFieldText(param->orderNo);
    // The number is captured by value so the reply can be matched with the order wanted by then:
    // if A is asked for and the page moves on to B, A's late answer finds B in m_orderParam and is
    // dropped.
    m_orderDetailTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), orderNo}},
        visit().guard([this, orderNo](const net::ResultPtr& result, const QVariant& data) {
            const auto order = kit::unwrap<OrderResult>(data);
            if (net::TaskBase::codeAndFlagZero(result) && order) {
                // An answer for an order this screen no longer shows changes nothing.
                if (m_orderParam && orderFieldText(m_orderParam->orderNo) == orderNo) reloadData(order);
                return;
            }
            // A failed load leaves rows and buttons as they are and speaks up only when the result
            // has a message.
            if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message());
        }));
}

// Keeps the bar's lower edge on the view's bottom: in a view 568 high, a bar of 140 starts at y
// 428.
void SubscribeDetailViewController::layOutBar(double height) {
    const QSizeF size = view()->frame().size();
    m_bottomBackView->setFrame(QRectF(0, size.height() - height, size.width(), height));
}

// Rebuilds everything shown from one reply. An order type other than 1 or 2 keeps the title it
// finds and gets the same cancel wording as type 2.
void SubscribeDetailViewController::reloadData(const OrderResultPtr& order) {
    m_order = order;
    if (order->orderType == 2) setTitle(QStringLiteral("挂号详情"));
    else if (order->orderType == 1) setTitle(QStringLiteral("预约详情"));
    const QString cancelTitle = order->orderType == 1 ? QStringLiteral("取消预约") : QStringLiteral("取消挂号");
    double barHeight = 0;
    // The buttons outlive a reload, so those shown for the previous action must go before new ones
    // are picked. An action without a case leaves them hidden and the bar at 0.
    for (QWidget* w : {static_cast<QWidget*>(m_btnPay), static_cast<QWidget*>(m_btnCancel),
                       static_cast<QWidget*>(m_btnResubscribe), static_cast<QWidget*>(m_payTips)})
        w->hide();
    switch (order->action) {
    case OrderActionUnpaid:
        barHeight = 140;
        m_btnPay->show();
        m_btnCancel->setTitle(cancelTitle);
        // The cancel button has two places, below the pay button here and in the top slot when it
        // stands alone, so both cases set its frame again.
        m_btnCancel->setFrame(QRectF(10, 55, m_btnCancel->frame().width(), 35));
        m_btnCancel->show();
        m_payTips->setFrame(QRectF(10, 90, m_payTips->frame().width(), 20));
        m_payTips->show();
        break;
    case OrderActionCancellable:
        barHeight = 90;
        m_btnCancel->setTitle(cancelTitle);
        m_btnCancel->setFrame(QRectF(10, 10, m_btnCancel->frame().width(), 35));
        m_btnCancel->show();
        break;
    case OrderActionVisited:
    case OrderActionCancelled:
        barHeight = 90;
        m_btnResubscribe->show();
        break;
    default: break;
    }
    layOutBar(barHeight);
    m_rows = makeCellTextAryFrom(*order);
    // The table ends where the bar begins: with a view 568 high, a top of 64 and the unpaid bar of
    // 140, it gets 364.
    m_tableView->setFrame(
        QRectF(10, m_originY, view()->frame().width() - 20, view()->frame().height() - m_originY - barHeight));
    m_tableView->scrollToTop(true);
    m_tableView->reloadData();
}

// Builds the rows in display order. Type 1 brings in the order number, creation time, mobile and
// ID card; type 2 the queue number, hospital serial and pay type. The status row belongs to type
// 1, but a type 2 order whose status contains "退款" gets it too.
QList<OrderRow> SubscribeDetailViewController::makeCellTextAryFrom(OrderResult& order) {
    OrderRows r;
    const bool appointment = order.orderType == 1;
    const bool sameDay = order.orderType == 2;
    if (appointment) r.addFilled("订 单 号 :", order.orderNo);
    if (appointment) r.addFilled("下单时间:", order.createdTime);
    // Money going back shows on every order's detail.
    if (appointment || orderFieldText(order.orderStatus).contains(QStringLiteral("退款")))
        r.addFilled("订单状态:", order.orderStatus);
    r.addFilled("患者姓名:", order.name);
    r.addFilled("就诊卡号:", order.clinicNo);
    r.addFilled("门诊日期:", order.clinicDate);
    r.addFilled("门诊时间:", order.clinicTime);
    r.addFilled("医院名称:", order.hospitalName);
    r.addFilled("挂号科室:", order.hospDeptName);
    r.addFilled("医生姓名:", order.expertName);
    r.addFilled("门诊类型:", order.clinicType);
    r.rows << orderFeeRow(order);
    if (order.fetchAddress.isValid() && !kit::isNull(order.fetchAddress)) r.add("取号地点:", order.fetchAddress);
    if (sameDay) r.add("排队序号:", order.waitEserialNo);
    r.addFilled("门诊地点:", order.clinicAddress);
    if (sameDay) r.addFilled("医院流水:", order.hospEserialNo);
    if (sameDay) r.addFilled("支付方式:", order.payTypeName);
    if (appointment) r.addFilled("手机号码:", order.mobile);
    if (appointment) r.addFilled("身份证号:", order.cardNo);
    return r.rows;
}

// An index past m_rows gets a cell whose texts are not set, instead of a read beyond the list.
kit::TableViewCell* SubscribeDetailViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<OrderCell*>(table->dequeueReusableCell(OrderCell::identifier()));
    if (ip.row < m_rows.size()) {
        cell->titleLabel()->setText(m_rows[ip.row].label);
        cell->contentLabel()->setText(m_rows[ip.row].value);
    }
    return cell;
}

QWidget* SubscribeDetailViewController::viewForHeader(kit::TableView*, int) {
    auto* spacer = new kit::View(QRectF(0, 0, 320, 15));
    spacer->setBackgroundColor(Qt::transparent);
    return spacer;
}

// m_order is empty before the first reply and after clearShownOrder, so the pay page does not open
// without a loaded order.
void SubscribeDetailViewController::payOrder() {
    if (!m_order) return;
    gotoPage(QStringLiteral("S10055"), {{QStringLiteral("orderResult"), kit::wrap(m_order)}}, QStringLiteral("S30003"));
}

void SubscribeDetailViewController::cancelAction() {
    ui::VTAlertView::showAlertWithTitle(QString(), QStringLiteral("确定要取消该订单？"), QStringLiteral("取消"),
                                        QStringLiteral("确定"), nullptr, visit().guard([this] { cancelOrder(); }));
}

// Takes the number from the page's parameter rather than the loaded order, so it does not depend
// on a detail reply having come.
void SubscribeDetailViewController::cancelOrder() {
    const OrderResultPtr param = orderResultIn(parameters(), QStringLiteral("orderParam"));
    // A second alert confirmed while the first cancel is on its way sends nothing.
    if (!param || m_btnCancel->isBusy()) return;
    m_orderParam = param;
    ui::MixProgressHUD::show(QStringLiteral("正在为您取消订单..."));
    if (!m_cancelOrderTask) m_cancelOrderTask = std::make_unique<CancelOrderTask>();
    m_cancelOrderTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), orderFieldText(param->orderNo)}},
        busyUntilReply(m_btnCancel, [this](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            if (result && net::TaskBase::codeAndFlagZero(result)) {
                // The loaded order's type comes first, and the opener's copy stands in when none
                // is loaded. Types 1 and 2 move on to their own list; another type stays here with
                // the success notice.
                const quint32 type = m_order ? m_order->orderType : m_orderParam->orderType;
                if (type == 1 || type == 2) openOrderList(orderListPage(type));
                ui::MixProgressHUD::showSuccess(QStringLiteral("订单已取消"), 1);
                return;
            }
            // The result's own message goes before the general text; code -9999 without a message
            // shows nothing.
            if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message(), 0.5);
            else if (net::Result::codeOf(result) != -9999) ui::MixProgressHUD::showError(QStringLiteral("取消订单失败"), 0.5);
        }));
}

// The order, parameters and type are copied into the work, which runs later and does not touch
// this screen, so it still holds if the screen is gone or shows another order by then.
void SubscribeDetailViewController::gotoDocView() {
    if (!m_order) return;
    const OrderResultPtr order = m_order;
    QVariantMap params = parameters();
    params.insert(QStringLiteral("deptId"), order->hospDeptId);
    params.insert(QStringLiteral("doctorId"), order->expertId);
    const quint32 type = order->orderType;
    if (type == 1) params.insert(QStringLiteral("doctorListType"), QStringLiteral("2"));
    gotoPage(QStringLiteral("S10000"));
    whenHomeHasAppeared(this, [order, params, type](app::PMViewController* homePage) {
        session::OrderInfoManager* manager = session::OrderInfoManager::shareManager();
        // Clearing comes before the fields are set; afterwards it would wipe the selection just
        // written.
        manager->clear();
        auto department = std::make_shared<session::Department>();
        department->ID = order->hospDeptId;
        department->name = order->hospDeptName;
        manager->selectedDeparment = department;
        auto doctor = std::make_shared<doctors::Doctor>();
        doctor->ID = order->expertId;
        doctor->name = order->expertName;
        doctor->photo = order->expertPhoto;
        doctor->academicalTitle = order->expertAcademicTitle;
        doctor->techicalTitle = order->expertTechicalTile;
        manager->selectedDoctor = doctor;
        manager->orderType = int(type);
        // The next page opens from the home page once the selection is complete, so it finds the
        // department, doctor and order type already in place.
        if (type == 2) homePage->gotoPage(QStringLiteral("S10047"), params);
        else if (type == 1) homePage->gotoPage(QStringLiteral("S10016"), params);
    });
}

} // namespace booking
