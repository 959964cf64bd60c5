/*
 * Lets the user tick a pay channel for an existing order and pays through QKClientPayCenter. A
 * pushed appearance takes the order records from the page parameters and loads the channels; the
 * reply fills the table and the fee together. The tick is a row index into that list, so the two
 * are reset together when the screen goes away. Paying disables the button and sets m_paying until
 * payFinished gets the result, which either leads to an order list or leaves the user here to try
 * again.
 */
#include "PayTypeViewController.h"

#include "PaymentPages.h"

#include "app/PageManager.h"
#include "app/QKClientPayCenter.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NetworkActivityIndicator.h"
#include "kit/ui/TableViewCell.h"

namespace booking {

namespace {
const QString kCellId = QStringLiteral("PayTypeViewControllerCell");
}

PayTypeViewController::PayTypeViewController() = default;

PayTypeViewController::~PayTypeViewController() = default;

void PayTypeViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("选择支付方式"));
    view()->setBackgroundColor(ui::theme::cardGap());
    const QSizeF size = view()->frame().size();
    const double y = ui::theme::kTopBarHeight + 10;
    auto* caption = new kit::Label(QRectF(10, y, 85, 17), view());
    caption->setText(QStringLiteral("挂号费用："));
    m_feeLabel = new kit::Label(QRectF(95, y, 215, 17), view());
    m_feeLabel->setTextColor(ui::theme::accent());

    // The table ends where the bottom bar starts: its top is y + 40 and its height leaves out 50,
    // so in a view 568 high it stops at 518.
    m_tableView = new kit::TableView(QRectF(10, y + 40, size.width() - 20, size.height() - (y + 40) - 50),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setScrollEnabled(false);
    m_tableView->setBackgroundColor(ui::theme::cardGap());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell(kCellId, [] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kCellId);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    });

    kit::View* bar = makeBottomBar(QRectF(0, size.height() - 50, size.width(), 50), view());
    m_btnPay = makeWideButton(QStringLiteral("立即支付"), QRectF(10, 5, 300, 40), bar);
    m_btnPay->addAction(kit::ControlEvent::TouchUpInside, [this] { payButtonClicked(); });

    // Back from the paying app without an answer: the button may be used
    // again, and nothing is awaited any more.
    kit::NotificationCenter::defaultCenter().addObserver(
        kit::Application::willEnterForegroundNotification(), this,
        lifetime().guard([this](const kit::Notification&) {
            // Without a payment under way the indicator may belong to another request, so it is
            // left alone. m_paying stays set, because a result may still arrive after the return.
            if (!m_paying) return;
            if (m_btnPay) m_btnPay->setEnabled(true);
            kit::NetworkActivityIndicator::setVisible(false);
        }));
}

void PayTypeViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    if (m_btnPay) m_btnPay->setEnabled(true);
    // The parameters are read on a push only; on any other appearance the records from the last
    // push stay in use.
    if (!isPush()) return;
    m_orderResult = orderResultIn(parameters(), QStringLiteral("orderResult"));
    m_orderSuccessInfo = orderSuccessIn(parameters(), QStringLiteral("orderSucInfo"));
    if (!m_payWayList) loadPayWays();
}

void PayTypeViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The row index means nothing without its list. With the list gone, numberOfRows gives 0 and
    // the reload empties the table, so the next push loads afresh.
    m_checkedRow = -1;
    m_payWayList.reset();
    if (m_tableView) m_tableView->reloadData();
    if (m_feeLabel) m_feeLabel->setText(QString());
}

void PayTypeViewController::loadPayWays() {
    m_checkedRow = -1;
    ui::MixProgressHUD::show(QString());
    if (!m_payWaysTask) m_payWaysTask = std::make_unique<GetPayWaysTask>();
    m_payWaysTask->startTaskWithParams({{QStringLiteral("type"), 0}},
                                       visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
                                           ui::MixProgressHUD::dismiss();
                                           if (net::TaskBase::codeAndFlagZero(result) && result) {
                                               if (!kit::isList(data)) return;
                                               m_payWayList = data.toList();
                                               // The fee appears only once the channels have
                                               // arrived. Without an order it reads "¥0.0 元".
                                               m_feeLabel->setText(payFeeText(m_orderResult ? m_orderResult->clinicFee : QVariant()));
                                               m_tableView->reloadData();
                                               return;
                                           }
                                           // The reply's own message comes first and the general
                                           // text is the fallback. Code -9999 without a message
                                           // shows nothing.
                                           if (result && !result->message().isEmpty())
                                               ui::MixProgressHUD::showError(result->message(), 0.3);
                                           else if (net::Result::codeOf(result) != -9999)
                                               ui::MixProgressHUD::showError(QStringLiteral("获取支付方式失败"), 0.3);
                                       }));
}

// Gives an empty key when there is no list or the row lies outside it, so -1, or row 2 of a
// two-row list, does no harm.
QString PayTypeViewController::payKeyAt(int row) const {
    if (!m_payWayList || row < 0 || row >= m_payWayList->size()) return {};
    return kit::stringValue(m_payWayList->at(row).toMap().value(QStringLiteral("payChannel")));
}

int PayTypeViewController::numberOfRows(kit::TableView*, int) { return m_payWayList ? int(m_payWayList->size()) : 0; }

kit::TableViewCell* PayTypeViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    kit::TableViewCell* cell = table->dequeueReusableCell(kCellId);
    cell->textLabel()->setText(app::QKClientPayCenter::payTitleWithString(payKeyAt(ip.row)) + QStringLiteral("支付"));
    // Set in both cases because cells are reused: a cell that once had the checkmark would
    // otherwise carry it to another row.
    cell->setAccessoryType(ip.row == m_checkedRow ? kit::TableViewCell::AccessoryType::Checkmark
                                                  : kit::TableViewCell::AccessoryType::None);
    return cell;
}

void PayTypeViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    m_checkedRow = ip.row;
    table->reloadData();
}

void PayTypeViewController::didDeselectRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Clears the tick only if it is still on this row. Going from row 0 to row 1, a select that
    // comes first sets 1, and the deselect of row 0 then leaves it.
    if (m_checkedRow == ip.row) m_checkedRow = -1;
    table->reloadData();
}

// Runs its checks before it disables the button, so a click that is turned down leaves the screen
// usable.
void PayTypeViewController::payButtonClicked() {
    if (m_checkedRow < 0) {
        ui::MixProgressHUD::showError(QStringLiteral("请选择支付方式"));
        return;
    }
    const QString key = payKeyAt(m_checkedRow);
    // Stored before the channel is checked, so the shared manager holds the ticked key even when
    // the payment does not start.
    session::OrderInfoManager::shareManager()->payType = key;
    const int type = app::QKClientPayCenter::payTypeWithString(key);
    if (type == app::PayTypeNone) return;
    if (type == app::PayTypeWxpay && !kit::MessagingPlatform::shared().isAppInstalled()) {
        ui::MixProgressHUD::showError(QStringLiteral("您没有安装微信客户端，无法使用微信支付"));
        return;
    }
    QVariantMap params;
    if (type == app::PayTypeUnionpay) params.insert(QStringLiteral("viewController"), QVariant::fromValue<QObject*>(this));
    // The submission's answer takes precedence over the order record. With neither, the number is
    // empty.
    const QString orderNo = m_orderSuccessInfo ? kit::stringValue(m_orderSuccessInfo->ID)
                                               : (m_orderResult ? kit::stringValue(m_orderResult->orderNo) : QString());
    // The button and m_paying are set before payOrderNo is called: if a result came during the
    // call, setting them afterwards would undo what payFinished reset.
    m_btnPay->setEnabled(false);
    m_paying = true;
    // The pay parameters are asked for over the network now.
    kit::NetworkActivityIndicator::setVisible(true);
    app::QKClientPayCenter::sharePayService()->payOrderNo(
        orderNo, type, visit().guard([this](const app::PayResult& result) { payFinished(result); }), params);
}

// The result callback is bound to the visit, so once the visit is over the indicator cannot be
// left to payFinished.
void PayTypeViewController::visitDidEnd() {
    if (m_paying) kit::NetworkActivityIndicator::setVisible(false);
}

void PayTypeViewController::payFinished(const app::PayResult& result) {
    kit::NetworkActivityIndicator::setVisible(false);
    m_paying = false;
    if (m_btnPay) m_btnPay->setEnabled(true);
    if (result.succeeded()) {
        ui::MixProgressHUD::showSuccess(result.message);
        // The paid order's own kind when the screen was given an order (the
        // order detail's), else the booking's; read before the home page
        // clears the booking selection.
        const quint32 kind = m_orderResult && m_orderResult->orderType != 0
            ? m_orderResult->orderType
            : quint32(session::OrderInfoManager::shareManager()->orderType);
        // Kind 2 gives "S30015" and any other "S30001". The page id is held in a local, so going
        // home cannot change it.
        const QString list = orderListPage(kind);
        // Home opens first, then the list on top of it. This screen is no longer on top by then,
        // which is why openOrderList goes through leadOn.
        gotoPage(QStringLiteral("S10000"));
        openOrderList(list);
        return;
    }
    // The screen stays open with the tick in place and the button enabled, so the user can pay
    // again or choose another channel.
    ui::MixProgressHUD::showError(result.message.isEmpty() ? QStringLiteral("支付失败") : result.message, 1);
}

} // namespace booking
