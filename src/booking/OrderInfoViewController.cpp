/*
 * Takes a just-placed order from the page parameters, loads its detail and shows it as rows above
 * a bottom bar. viewWillAppear starts loadOrderDetail, whose reply goes to reloadData; that gets
 * the rows from the subclass's makeCellTextAryFrom and picks the pay or the done button.
 * m_orderScuInfo names the order on show, and a late detail reply or a stored payment counts only
 * when it matches that number. m_bReload is false only between a payment reply and the next
 * appearance or disappearance. Both buttons lead through the home page towards the list that
 * listPage chooses.
 */
#include "OrderInfoViewController.h"

#include "OrderInfoCell.h"

#include "app/PageManager.h"
#include "app/QKClientPayCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TextMeasurer.h"

#include <cmath>

namespace booking {

namespace {

const QString kTipsId = QStringLiteral("orderTipsIdentifier");

// The screen on top of the shown stack when it shows `pageId`, else null.
app::PMViewController* topScreenShowing(const QString& pageId) {
    // The cast gives null for a top screen of another type, and a screen without page info counts
    // as no match.
    auto* top = qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
    return top && top->pageInfo() && top->pageInfo()->ID == pageId ? top : nullptr;
}


} // namespace

OrderInfoViewController::OrderInfoViewController(QString tips, QString fixedList)
    : m_tips(std::move(tips)), m_fixedList(std::move(fixedList)) {}

OrderInfoViewController::~OrderInfoViewController() = default;

SubscribeOrderInfoViewController::SubscribeOrderInfoViewController() : OrderInfoViewController({}, {}) {}

DenghoOrderInfoViewController::DenghoOrderInfoViewController()
    : OrderInfoViewController(QStringLiteral("凭本页面或短信凭证,及时到相关科室就诊,如需纸质报销凭证,请到缴费台获取."),
                              QStringLiteral("S30015")) {}

void OrderInfoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("预约详情"));
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const QSizeF size = view()->frame().size();
    constexpr double top = ui::theme::kTopBarHeight;
    const QRectF tableFrame(10, top + 10, size.width() - 20, size.height() - top - 90 - 5);
    m_tableView = new kit::TableView(tableFrame, kit::TableView::Style::Plain, view());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(OrderInfoCell::identifier(), [] { return new OrderInfoCell; });
    m_tableView->registerCell(kTipsId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kTipsId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->textLabel()->setTextColor(ui::theme::accent());
        cell->textLabel()->setFont(kit::systemFont(15));
        cell->textLabel()->setNumberOfLines(0);
        return cell;
    });

    m_bottomBackView = makeBottomBar(QRectF(0, tableFrame.bottom() + 5, size.width(), 90), view());
    m_btnPay = makePayButton(QRectF(10, 10, tableFrame.width(), 40), m_bottomBackView);
    m_btnPay->addAction(kit::ControlEvent::TouchUpInside, [this] { btnPayClicked(); });
    m_payTips = makePayTips(QRectF(10, 50, size.width() - 20, 20), m_bottomBackView);
    m_btnConfirm = makeWideButton(QStringLiteral("完成"), QRectF(10, 20, tableFrame.width(), 40), m_bottomBackView);
    m_btnConfirm->addAction(kit::ControlEvent::TouchUpInside, [this] { btnConfirmClicked(); });
    // The controls stay hidden until reloadData knows whether the order must be paid, so nobody
    // can tap either button before a detail has arrived.
    m_btnPay->hide();
    m_payTips->hide();
    m_btnConfirm->hide();
}

void OrderInfoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const OrderSuccessInfoPtr info = orderSuccessIn(parameters(), QStringLiteral("orderSucInfo"));
    // After a payment reply the flag is false, and the rows, the button title and the stored
    // result stay as they are instead of being loaded afresh.
    if (m_bReload && info) {
        // Another order: what the previous one left goes first.
        if (m_orderScuInfo && orderFieldText(m_orderScuInfo->ID) != orderFieldText(info->ID)) clearShownOrder();
        // Stored before the load starts, because the reply handler compares its order number with
        // this one. The comparison above needs the old value, so the assignment cannot move up
        // either.
        m_orderScuInfo = info;
        if (orderFieldFilled(info->ID)) loadOrderDetail(orderFieldText(info->ID));
    }
    // A payment reply skips one reload at most; the next appearance loads again.
    m_bReload = true;
}

void OrderInfoViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    m_bReload = true;
}

// Leaves m_orderScuInfo to the caller, which replaces it right afterwards. The buttons go too,
// since a tap on them would already act on the new order while its detail is still awaited.
void OrderInfoViewController::clearShownOrder() {
    m_orderResult.reset();
    m_payResult.reset();
    m_rows.clear();
    m_btnPay->hide();
    m_payTips->hide();
    m_btnConfirm->hide();
    m_tableView->reloadData();
}

void OrderInfoViewController::loadOrderDetail(const QString& orderNo) {
    // Only a null string stops here; an empty one that is not null would still be sent.
    // viewWillAppear checks for a filled number before it calls.
    if (orderNo.isNull()) return;
    if (!m_orderDetailTask) m_orderDetailTask = std::make_unique<OrderDetailTask>();
    m_orderDetailTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), orderNo}},
        visit().guard([this, orderNo](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            const auto order = kit::unwrap<OrderResult>(data);
            if (net::TaskBase::codeAndFlagZero(result) && order) {
                if (!m_orderScuInfo || orderFieldText(m_orderScuInfo->ID) != orderNo) return;   // an earlier visit's order
                reloadData(order);
                ui::MixProgressHUD::showSuccess(QStringLiteral("下单成功"), 0.3);
                return;
            }
            // Also reached when code and flag are zero but no order could be built. The reply's
            // own message comes first; without one the general text appears, except for code
            // -9999, which stays silent.
            if (result && !result->message().isEmpty()) ui::MixProgressHUD::showError(result->message(), 0.3);
            else if (net::Result::codeOf(result) != -9999)
                ui::MixProgressHUD::showError(QStringLiteral("获取订单详情失败"), 0.3);
        }));
}

void OrderInfoViewController::reloadData(const OrderResultPtr& order) {
    m_orderResult = order;
    // Goes together with the title set below: btnPayClicked decides by m_payResult and not by the
    // title, so a result left here could make a button that offers payment lead to the list
    // instead.
    m_payResult.reset();
    m_rows = makeCellTextAryFrom(*order);
    // Whether to pay comes from the submission's info, not from the loaded detail; without that
    // info the done button is shown.
    const bool needPay = m_orderScuInfo && m_orderScuInfo->needPay;
    m_btnPay->setTitle(QStringLiteral("立即支付"));
    m_btnPay->setVisible(needPay);
    m_payTips->setVisible(needPay);
    m_btnConfirm->setVisible(!needPay);
    m_tableView->reloadData();
}

QList<OrderRow> SubscribeOrderInfoViewController::makeCellTextAryFrom(OrderResult& order) const {
    OrderRows r;
    // Type 2 adds the card number, the serial number and the pay type, so fifteen rows are asked
    // for instead of twelve. The order of the calls is the order on the screen.
    const bool sameDay = order.orderType == 2;
    r.addFilled("患者姓名:", order.name);
    if (sameDay) r.addFilled("就诊卡号:", order.clinicNo);
    if (sameDay) r.addFilled("流 水 号 :", order.hospEserialNo);
    r.addFilled("门诊日期:", order.clinicDate);
    r.addFilled("门诊时间:", order.clinicTime);
    r.addFilled("挂号科室:", order.hospDeptName);
    r.addFilled("医生姓名:", order.expertName);
    r.addFilled("门诊类型:", order.clinicType);
    r.addFilled("门诊地点:", order.clinicAddress);
    r.rows << orderFeeRow(order);
    r.addFilled("取号时间:", order.fetchTime);
    r.addFilled("取号地点:", order.fetchAddress);
    r.addFilled("手机号码:", order.mobile);
    r.addFilled("身份证号:", order.cardNo);
    if (sameDay) r.add("支付方式:", order.payTypeName);
    return r.rows;
}

// These rows do not depend on orderType, unlike those of the appointment screen.
QList<OrderRow> DenghoOrderInfoViewController::makeCellTextAryFrom(OrderResult& order) const {
    OrderRows r;
    r.addFilled("患者姓名:", order.name);
    r.addFilled("就诊卡号:", order.clinicNo);
    r.addFilled("门诊日期:", order.clinicDate);
    r.addFilled("门诊时间:", order.clinicTime);
    r.addFilled("挂号科室:", order.hospDeptName);
    r.addFilled("医生姓名:", order.expertName);
    r.addFilled("门诊类型:", order.clinicType);
    r.rows << orderFeeRow(order);
    r.add("排队序号:", order.waitEserialNo);
    r.addFilled("门诊地点:", order.clinicAddress);
    r.addFilled("医院流水:", order.hospEserialNo);
    r.addFilled("支付方式:", order.payTypeName);
    return r.rows;
}

// The fixed list wins. Otherwise only types 1 and 2 have a list; before a detail has loaded the
// type counts as 0, and the empty result makes btnPayClicked stop at the home page and
// btnConfirmClicked at S30002.
QString OrderInfoViewController::listPage() const {
    if (!m_fixedList.isEmpty()) return m_fixedList;
    const quint32 type = m_orderResult ? m_orderResult->orderType : 0;
    return type == 1 || type == 2 ? orderListPage(type) : QString();
}

void OrderInfoViewController::btnPayClicked() {
    const QString orderNo = m_orderScuInfo ? orderFieldText(m_orderScuInfo->ID) : QString();
    // Paid on this screen, for this very order: the way out to the list.
    if (m_payResult && m_payResult->succeeded() && m_payResult->tradeNo == orderNo) {
        const QString list = listPage();
        gotoPage(QStringLiteral("S10000"));
        if (!list.isEmpty()) openOrderList(list);
        return;
    }
    // The handler keeps the order number of the moment of the tap, because m_orderScuInfo may name
    // another order by the time the reply comes.
    app::QKClientPayCenter::sharePayService()->payOrderNo(
        orderNo, app::PayTypeAlipay, busyUntilReply(m_btnPay, [this, orderNo](const app::PayResult& result) {
            // Set for success and failure alike: when the reply arrives before the screen appears
            // again, viewWillAppear then keeps what is shown.
            m_bReload = false;
            // A success with another trade number is treated as a failure and leaves m_payResult
            // as it was.
            if (result.succeeded() && result.tradeNo == orderNo) {
                m_btnPay->setTitle(QStringLiteral("支付完成"));
                // Kept with its trade number, so that the next tap can compare it with the order
                // on show by then and either leave for the list or start a payment.
                m_payResult = result;
                ui::MixProgressHUD::showSuccess(result.message);
                return;
            }
            ui::MixProgressHUD::showError(result.message.isEmpty() ? QStringLiteral("支付失败") : result.message, 1);
        }));
}

void OrderInfoViewController::btnConfirmClicked() {
    app::PageManager* router = app::PageManager::shareInstance();
    // A tap that comes when another screen is already on top is dropped, so it cannot start a
    // second chain of page changes.
    if (!router->isOnTop(this)) return;
    // Home, then the orders menu, then the list of this order's kind: each
    // step is asked for by the page the one before opened, so it does
    // nothing once the person went elsewhere meanwhile.
    gotoPage(QStringLiteral("S10000"));
    const QString list = listPage();
    // The lambdas hold the list id by value and not this screen, which may be gone when they run.
    // Home opens at once, S30002 after half a second and the list after a full second.
    kit::after(0.5, [list] {
        app::PMViewController* home = topScreenShowing(QStringLiteral("S10000"));
        if (!home) return;
        home->gotoPage(QStringLiteral("S30002"));
        kit::after(0.5, [list] {
            app::PMViewController* center = topScreenShowing(QStringLiteral("S30002"));
            if (center && !list.isEmpty()) center->gotoPage(list, {{QStringLiteral("needReload"), true}});
        });
    });
}

int OrderInfoViewController::numberOfRows(kit::TableView*, int section) {
    if (section == 0) return int(m_rows.size());
    return section == 1 && !m_tips.isEmpty() ? 1 : 0;
}

kit::TableViewCell* OrderInfoViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Section 1 exists only when there is a notice, see numberOfSections.
    if (ip.section == 1) {
        kit::TableViewCell* cell = table->dequeueReusableCell(kTipsId);
        cell->textLabel()->setText(m_tips);
        return cell;
    }
    auto* cell = static_cast<OrderInfoCell*>(table->dequeueReusableCell(OrderInfoCell::identifier()));
    if (ip.row < m_rows.size()) {
        cell->setPreText(m_rows[ip.row].label);
        cell->setContentText(m_rows[ip.row].value);
    }
    return cell;
}

double OrderInfoViewController::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    if (ip.section != 0) return 60;
    if (ip.row >= m_rows.size()) return 0;
    // The font has to match the value label of OrderInfoCell, or the height would be measured for
    // text of another size. A measured height of 18 gives 22 and is raised to 40; 36 gives 43.2,
    // rounded up to 44.
    const QSizeF box = kit::TextMeasurer::shared().boundingSize(m_rows[ip.row].value, kit::systemFont(15), 200, 40);
    return std::max(40.0, std::ceil(box.height() * 1.2));
}

} // namespace booking
