// S10055: the fee, the channels offered, paying with each, and what the
// patient sees when a payment does not go through.

#include "PaymentTesting.h"

#include "kit/services/BankCardPlugin.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/services/WalletKit.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NetworkActivityIndicator.h"
#include "session/OrderInfoManager.h"
#include "booking/PayTypeViewController.h"
#include "booking/SubscribeCell.h"
#include "booking/SubscribeDetailViewController.h"

namespace {

// Drives the pay screen S10055 as a signed-in patient would: a test makes an order, opens the
// screen, ticks a channel, presses 立即支付 and answers in the cashier. It then compares what the app
// shows (progress texts, page on top, pay button) with what the back-end recorded. Texts and page
// changes may come late, so the clock is moved or a condition awaited first. The progress history
// gathers texts over time and is emptied before a step whose text matters.
class PayTypeScreenTest : public paytest::SignedInPaymentTest {};

TEST_F(PayTypeScreenTest, PaysWithEachChannelShowsSuccessOnlyOnceTheBackEndHasThePaymentAndOpensTheOrdersList) {
    struct Case {
        QString row;
        int orderType;   // of the booking; the order given carries none
        QString list;
        QString shot;
    };
    const Case cases[] = {
        {"支付宝支付", 1, "S30001", "S10055-wallet"},
        {"微信支付", 2, "S30015", "S10055-messaging"},
        {"银联支付", 0, "S30001", "S10055-bankcard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const QString orderNo = makeOrder();
        // The kind sits in the shared manager because openPayType is given 0, and it decides which
        // list opens after the payment. Here 1 and 0 lead to S30001 and 2 to S30015.
        session::OrderInfoManager::shareManager()->orderType = c.orderType;
        // As the confirm screen hands it on: the configuration, no order kind.
        openPayType(orderNo, 1500, 0);
        // The fee is given in hundredths and shown with one decimal: 1500 becomes ¥15.0.
        EXPECT_TRUE(seesText("¥15.0 元"));
        for (const char* row : {"支付宝支付", "微信支付", "银联支付"}) EXPECT_TRUE(seesText(row));
        ASSERT_TRUE(tap(c.row));
        screenshot(c.shot + "-ticked");
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(cashierShows());
        screenshot(c.shot);
        forgetProgressHistory();
        ASSERT_TRUE(tap("确认支付"));
        bool recordedWhenShown = false;
        // The back-end is read inside the predicate, at the first moment the success text is seen.
        // Read after the wait, a payment recorded late would hide a text shown too early.
        ASSERT_TRUE(waitUntil([&] {
            if (!progressHistory().contains("支付成功")) return false;
            recordedWhenShown = paidOrders().contains(orderNo);
            return true;
        }));
        EXPECT_TRUE(recordedWhenShown);
        advance(1);
        advance(1);
        EXPECT_EQ(topPageId(), c.list);
        EXPECT_TRUE(topParameters().value("needReload").toBool());
        EXPECT_TRUE(paidOrders().contains(orderNo));
        open("S10000");
    }
}

TEST_F(PayTypeScreenTest, ANoticeTheBackEndRefusedShowsProcessingAndTheListShowsTheOrderUnpaid) {
    struct Case {
        QString row;
        QString notice;
    };
    const Case cases[] = {
        {"支付宝支付", "/pay/notify/alipay"},
        {"微信支付", "/pay/notify/wxpay"},
        {"银联支付", "/pay/notify/unionpay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const QString orderNo = makeOrder();
        openPayType(orderNo, 1500);
        // A fault set without "once" stays in force, so the one of the previous round goes first
        // and just this channel's notice is refused.
        clearFaults();
        fault(c.notice, "status", {{"status", 500}});
        ASSERT_TRUE(tap(c.row));
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(cashierShows());
        forgetProgressHistory();
        ASSERT_TRUE(tap("确认支付"));
        // The pay button coming back marks the end of the attempt. The lambda relies on an
        // unconfirmed payment leaving S10055 on top.
        ASSERT_TRUE(waitUntil([this] { return screenAs<booking::PayTypeViewController>()->payButton()->isEnabled(); }));
        // A refusal's text comes a second after the attempt, so the clock moves just past it.
        advance(1.1);
        EXPECT_TRUE(progressHistory().contains("支付正在处理")) << progressHistory().join("|").toStdString();
        EXPECT_FALSE(progressHistory().contains("支付成功"));
        EXPECT_EQ(topPageId(), "S10055");
        EXPECT_FALSE(paidOrders().contains(orderNo));
        EXPECT_EQ(orderState(orderNo).value("state"), "unpaid");

        // The list tells the truth: the order still waits for its money.
        const int lists = int(requests("/order/orderinfo/list.json").size());
        open("S30001", {{"needReload", true}});
        // Requests are counted over the whole test, so the count from before the page opened is
        // raised by one: with 2 so far this waits for the third answer, not for an old one.
        ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json", lists + 1));
        advance(0.5);
        auto* cell = dynamic_cast<booking::SubscribeCell*>(scrollTo(0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->stateLabel()->text(), "待支付");
        if (c.row == "支付宝支付") screenshot("S30001-payment-processing");
        open("S10000");
    }
}

TEST_F(PayTypeScreenTest, PayingFromAnOrdersDetailOpensTheListOfThatOrdersKind) {
    // The booking selection still holds an appointment; the order paid is a
    // same-day registration.
    const QString orderNo = makeOrder(2);
    // The two kinds differ so that the list opened tells which was used: the 1 here would lead to
    // S30001, the order's own 2 leads to S30015.
    session::OrderInfoManager::shareManager()->orderType = 1;
    open("S30003", {{"orderParam", orderRecord(orderNo, 1500, 2)}});
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json"));
    advance(0.5);
    ASSERT_TRUE(tap("立即支付"));
    advance(1);
    ASSERT_EQ(topPageId(), "S10055");
    ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json"));
    advance(0.1);
    ASSERT_TRUE(tap("支付宝支付"));
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(waitUntil([&] { return progressHistory().contains("支付成功"); }));
    advance(1);
    advance(1);
    EXPECT_EQ(topPageId(), "S30015");
    EXPECT_TRUE(paidOrders().contains(orderNo));
}

TEST_F(PayTypeScreenTest, AnAnswerThatIsNotAPaymentLeavesThePatientOnTheScreenWithItsText) {
    struct Case {
        QString row;
        QString button;
        QString text;
    };
    const Case cases[] = {
        {"支付宝支付", "取消", "您取消了支付"}, {"支付宝支付", "支付失败", "支付失败"},
        {"微信支付", "取消", "您取消了支付"},   {"微信支付", "支付失败", "支付失败"},
        {"银联支付", "取消", "您取消了支付"},   {"银联支付", "支付失败", "支付失败"},
    };
    const QString orderNo = makeOrder();
    openPayType(orderNo, 1500);
    // One order and one visit serve all six cases, since a cancelled or failed payment must leave
    // both usable for the next attempt.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.row + c.button).toStdString());
        ASSERT_TRUE(tap(c.row));
        ASSERT_TRUE(tap("立即支付"));
        // The network-activity indicator while the payment is under way.
        EXPECT_TRUE(kit::NetworkActivityIndicator::isVisible());
        ASSERT_TRUE(cashierShows());
        // The same text returns in later rounds, 支付失败 for instance once per channel, so an old one
        // would satisfy the check below.
        forgetProgressHistory();
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(waitUntil([this] { return screenAs<booking::PayTypeViewController>()->payButton()->isEnabled(); }));
        EXPECT_FALSE(kit::NetworkActivityIndicator::isVisible());
        advance(1.1);
        EXPECT_TRUE(progressHistory().contains(c.text)) << progressHistory().join("|").toStdString();
        EXPECT_EQ(topPageId(), "S10055");
    }
    EXPECT_TRUE(paidOrders().isEmpty());
}

TEST_F(PayTypeScreenTest, RefusesToPayWithoutAChannelOrWithoutTheMessagingApp) {
    openPayType(makeOrder(), 0);
    EXPECT_TRUE(seesText("¥0.0 元"));
    forgetProgressHistory();
    ASSERT_TRUE(tap("立即支付"));
    EXPECT_EQ(progressText(), "请选择支付方式");

    kit::MessagingPlatform::shared().setAppInstalled(false);
    ASSERT_TRUE(tap("微信支付"));
    ASSERT_TRUE(tap("立即支付"));
    EXPECT_EQ(progressText(), "您没有安装微信客户端，无法使用微信支付");
    // Without letting the network run first, the check for no request could pass merely because
    // one had not gone out yet.
    letTheNetworkRun(200);
    EXPECT_TRUE(requests("/pay/wxpay/getpayparam.json").isEmpty());
}

TEST_F(PayTypeScreenTest, ThePayButtonComesBackWhenTheAppReturnsWithoutAnAnswerAndOnTheNextVisit) {
    openPayType(makeOrder(), 1500);
    ASSERT_TRUE(tap("支付宝支付"));
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    auto* screen = screenAs<booking::PayTypeViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->payButton()->isEnabled());
    EXPECT_TRUE(kit::NetworkActivityIndicator::isVisible());
    screenshot(QStringLiteral("S10055-paying"));
    // Leaving and returning stands for coming back from the provider's app with no result. The
    // cashier is still open, as 取消 is pressed in it below, yet the button must already be usable.
    kit::Application::shared().enterBackground();
    kit::Application::shared().enterForeground();
    EXPECT_TRUE(screen->payButton()->isEnabled());
    EXPECT_FALSE(kit::NetworkActivityIndicator::isVisible());

    // Left while a payment is under way: the indicator goes with the page.
    ASSERT_TRUE(tap("取消"));
    advance(1.1);
    // No row is tapped here: the channel ticked before the cancel is still chosen.
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    EXPECT_TRUE(kit::NetworkActivityIndicator::isVisible());
    goBack();
    advance(1);
    EXPECT_NE(topPageId(), "S10055");
    EXPECT_FALSE(kit::NetworkActivityIndicator::isVisible());
}

TEST_F(PayTypeScreenTest, AFailedChannelListShowsItsTextAndNoRows) {
    // Set before the page opens, because opening it sends the request. The reply arrives but
    // carries a refusing code, which has its own text 获取支付方式失败.
    fault("/pay/paychannellist.json", "code", {{"code", "1"}});
    open("S10055", {{"orderResult", orderRecord(makeOrder(), 1500)}});
    ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json"));
    advance(0.4);
    EXPECT_TRUE(progressHistory().contains("获取支付方式失败"));
    EXPECT_FALSE(seesText("支付宝支付"));
}

} // namespace

namespace {

TEST_F(PayTypeScreenTest, AnAppEndedBetweenPayingAndTheReturnShowsTheOrderPaidAndPaysNothingTwice) {
    const QString orderNo = makeOrder();
    openPayType(orderNo, 1500);
    ASSERT_TRUE(tap("支付宝支付"));
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    // Waits for the back-end's record and not for a text on screen, so the restart falls after the
    // payment is booked, whatever the app has shown by then.
    ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(orderNo); }));
    // The app ends before the wallet's return; the sign-in stays stored.
    restart();

    open("S30003", {{"orderParam", orderRecord(orderNo, 1500)}});
    auto* detail = screenAs<booking::SubscribeDetailViewController>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([detail] { return bool(detail->order()); }));
    advance(0.5);
    EXPECT_FALSE(seesText("立即支付"));
    EXPECT_TRUE(seesText("已支付"));

    open("S10055", {{"orderResult", orderRecord(orderNo, 1500)}});
    // Request counts go on across restart(): the first channel list belongs to the visit before
    // it, so this one is the second. The same holds for the pay parameters below.
    ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json", 2));
    advance(0.1);
    ASSERT_TRUE(tap("支付宝支付"));
    forgetProgressHistory();
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(waitForAnswer("/pay/alipay/getpayparam.json", 2));
    advance(1.1);
    EXPECT_TRUE(progressHistory().contains("订单已支付"));
    EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
    EXPECT_EQ(paidOrders().count(orderNo), 1);
}

} // namespace
