// A payment whose notice does not reach the back-end at once, per channel:
// the provider tells it again until the back-end takes it (also after the
// app was restarted), the person is not offered a second cashier meanwhile
// (nor after a restart), and money taken that does not pay the order (a
// second payment, another amount) is recorded to refund and shown on the
// order. After each road every payment the stand-ins took is the sandbox's
// payment or refund.

#include "PaymentTesting.h"

#include "booking/PayTypeViewController.h"
#include "booking/SubscribeCell.h"
#include "booking/SubscribeDetailViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

#include <QTemporaryDir>

namespace {

struct Channel {
    QString row;      // on S10055
    QString key;      // the channel's key
    QString notice;   // the back-end's notice path
};

const Channel kChannels[] = {
    {"支付宝支付", "alipay", "/pay/notify/alipay"},
    {"微信支付", "wxpay", "/pay/notify/wxpay"},
    {"银联支付", "unionpay", "/pay/notify/unionpay"},
};

class PaymentNoticesRoadTest : public paytest::SignedInPaymentTest {
protected:
    // The app ends and starts again (the messaging app is still installed).
    void restartApp() {
        restart();
        kit::MessagingPlatform::shared().setAppInstalled(true);
    }
    // The app ends and starts again on another phone, whose data folder is
    // `dataDirectory` (what the former one wrote is in its own folder).
    void switchPhone(const QString& dataDirectory) {
        kit::test::settle();
        kit::Bundle::setDataDirectory(dataDirectory);
        restartApp();
    }
    static QString paramPath(const Channel& c) { return "/pay/" + c.key + "/getpayparam.json"; }
    // With the faults gone: once the answer to the last try is in, the
    // provider tries again after its pause (`tries` refused so far) and the
    // back-end takes every notice.
    bool noticesTaken(int tries) {
        if (!waitUntil([] { return kit::NoticeOutbox::shared().sendingCount() == 0; })) return false;
        advance(kit::NoticeOutbox::pauseAfter(tries));
        return waitUntil([] { return kit::NoticeOutbox::shared().pendingCount() == 0; });
    }
    bool payButtonBack() {
        return waitUntil([this] {
            // Back, or the screen was left after a success.
            auto* screen = screenAs<booking::PayTypeViewController>();
            return !screen || screen->payButton()->isEnabled();
        });
    }
    // Ticks the channel and pays in its cashier; the app's answer is shown.
    void payWith(const Channel& c, const std::function<void()>& beforeConfirm = {}) {
        ASSERT_TRUE(tap(c.row));
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(cashierShows());
        if (beforeConfirm) beforeConfirm();
        forgetProgressHistory();
        ASSERT_TRUE(tap("确认支付"));
        ASSERT_TRUE(payButtonBack());
        advance(1.1);   // a refusal shows after its second
    }
    QStringList refundReasons(const QString& orderNo) const {
        QStringList out;
        for (const QVariant& row : sandbox().control("GET", "/ctl/payments").json.toMap().value("refunds").toList())
            if (row.toMap().value("order_no").toString() == orderNo) out << row.toMap().value("reason").toString();
        return out;
    }
    // The order's status as its detail (S30003) and the list (S30001) show it.
    QString detailStatus(const QString& orderNo) {
        const int before = int(requests("/order/orderinfo/detail.json").size());
        open("S30003", {{"orderParam", orderRecord(orderNo, 0)}});
        if (!waitForAnswer("/order/orderinfo/detail.json", before + 1)) return "<no answer>";
        advance(0.5);
        auto* detail = screenAs<booking::SubscribeDetailViewController>();
        if (!detail) return "<not shown>";
        for (const auto& row : detail->rows())
            if (row.label == "订单状态:") return row.value;
        return "<no status row>";
    }
    QString listStatus() {
        const int lists = int(requests("/order/orderinfo/list.json").size());
        open("S30001", {{"needReload", true}});
        if (!waitForAnswer("/order/orderinfo/list.json", lists + 1)) return "<no answer>";
        advance(0.5);
        auto* cell = dynamic_cast<booking::SubscribeCell*>(scrollTo(0));   // the newest order
        if (!cell) return "<no row>";
        kit::Label* label = cell->stateLabel();
        const double width = kit::TextMeasurer::shared().boundingSize(label->text(), label->font(), 1000, label->frame().height()).width();
        return width <= label->frame().width() ? label->text() : label->text() + " <cut>";
    }
    void advanceSandboxHours(int hours) {
        ASSERT_TRUE(sandbox().control("POST", "/ctl/clock", QVariantMap{{"advanceSeconds", hours * 3600}}).ok());
    }
};

TEST_F(PaymentNoticesRoadTest, ARefusedNoticeIsToldAgainTheOrderIsPaidOnceAndNoSecondCashierOpensMeanwhile) {
    for (const Channel& c : kChannels) {
        SCOPED_TRACE(c.row.toStdString());
        const QString orderNo = makeOrder();
        openPayType(orderNo);
        fault(c.notice, "status", {{"status", 500}, {"once", true}});
        payWith(c);
        EXPECT_TRUE(progressHistory().contains("支付正在处理")) << progressHistory().join("|").toStdString();
        EXPECT_EQ(orderState(orderNo).value("state"), "unpaid");
        EXPECT_EQ(kit::NoticeOutbox::shared().pendingCount(), 1);

        // "立即支付" again asks the back-end and opens no second cashier.
        const int params = int(requests(paramPath(c)).size());
        const int details = int(requests("/order/orderinfo/detail.json").size());
        forgetProgressHistory();
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", details + 1));
        ASSERT_TRUE(payButtonBack());
        advance(1.1);
        EXPECT_TRUE(progressHistory().contains("支付正在处理")) << progressHistory().join("|").toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        EXPECT_EQ(int(requests(paramPath(c)).size()), params);
        if (c.key == "alipay") screenshot("S10055-payment-in-progress");

        // The provider tells it again after its pause: paid, once.
        advance(kit::NoticeOutbox::pauseAfter(1));
        ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(orderNo); }));
        ASSERT_TRUE(waitUntil([] { return kit::NoticeOutbox::shared().pendingCount() == 0; }));
        forgetProgressHistory();
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(waitUntil([this] { return progressHistory().contains("支付成功"); }));
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        EXPECT_EQ(int(requests(paramPath(c)).size()), params);
        EXPECT_EQ(paidOrders().count(orderNo), 1);
        EXPECT_TRUE(refundReasons(orderNo).isEmpty());
        advance(2);
        open("S10000");
    }
    expectLedgerBalanced();
}

TEST_F(PaymentNoticesRoadTest, ANoticeNotYetTakenOutlivesARestartOfTheApp) {
    for (const Channel& c : kChannels) {
        SCOPED_TRACE(c.row.toStdString());
        const QString orderNo = makeOrder();
        openPayType(orderNo);
        fault(c.notice, "status", {{"status", 500}});
        payWith(c);
        EXPECT_TRUE(progressHistory().contains("支付正在处理"));
        // The app ends before the provider's next try; the notice was kept.
        // The back-end takes notices again from now on: the next try is the
        // started app's (the app's clock stands, so none is due before).
        ASSERT_TRUE(waitUntil([] { return kit::NoticeOutbox::shared().sendingCount() == 0; }));
        clearFaults();
        const int notices = int(requests(c.notice).size());
        restartApp();
        ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(orderNo); }));
        EXPECT_EQ(int(requests(c.notice).size()), notices + 1) << "told again once the app is back";
        EXPECT_TRUE(refundReasons(orderNo).isEmpty());
        ASSERT_TRUE(waitUntil([] { return kit::NoticeOutbox::shared().pendingCount() == 0; }));

        // In a later run "立即支付" for the order still asks the back-end
        // first: paid, without a cashier.
        restartApp();
        openPayType(orderNo);
        const int params = int(requests(paramPath(c)).size());
        ASSERT_TRUE(tap(c.row));
        forgetProgressHistory();
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(waitUntil([this] { return progressHistory().contains("支付成功"); }))
            << progressHistory().join("|").toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        EXPECT_EQ(int(requests(paramPath(c)).size()), params);
        advance(2);
        open("S10000");
    }
    expectLedgerBalanced();
}

TEST_F(PaymentNoticesRoadTest, AfterARestartTheOrderWhoseNoticeIsOnItsWayOpensNoSecondCashier) {
    for (int i = 0; i < 3; ++i) {
        const Channel& first = kChannels[i];
        const Channel& second = kChannels[(i + 2) % 3];   // the wallet, then the bank card
        SCOPED_TRACE(first.row.toStdString());
        const QString orderNo = makeOrder();
        openPayType(orderNo);
        fault(first.notice, "status", {{"status", 500}});
        payWith(first);
        EXPECT_TRUE(progressHistory().contains("支付正在处理"));
        // The app ends and starts again; the back-end still refuses the
        // notice (the sandbox keeps its fault).
        restartApp();

        // The order → "立即支付" → another channel: the back-end is asked,
        // and no cashier opens.
        const QString detail = "/order/orderinfo/detail.json";
        open("S30003", {{"orderParam", orderRecord(orderNo, 1500)}});
        ASSERT_TRUE(waitUntil([this] {
            auto* screen = screenAs<booking::SubscribeDetailViewController>();
            return screen && screen->order();
        }));
        advance(0.5);
        const int lists = int(requests("/pay/paychannellist.json").size());
        ASSERT_TRUE(tap("立即支付"));
        advance(1);
        ASSERT_EQ(topPageId(), "S10055");
        ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json", lists + 1));
        advance(0.1);
        const int params = int(requests(paramPath(second)).size());
        const int details = int(requests(detail).size());
        ASSERT_TRUE(tap(second.row));
        forgetProgressHistory();
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(waitUntil([&] { return !kit::PaymentCashier::showing().isEmpty() || int(requests(detail).size()) > details; }));
        ASSERT_TRUE(kit::PaymentCashier::showing().isEmpty()) << "a second cashier";
        ASSERT_TRUE(waitForAnswer(detail, details + 1));
        ASSERT_TRUE(payButtonBack());
        advance(1.1);
        EXPECT_TRUE(progressHistory().contains("支付正在处理")) << progressHistory().join("|").toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        EXPECT_EQ(int(requests(paramPath(second)).size()), params);
        if (i == 0) screenshot("S10055-payment-in-progress-after-restart");

        // The fault gone, the notice gets through: paid, once.
        clearFaults();
        ASSERT_TRUE(noticesTaken(2));   // refused when paid and once the app was back
        ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(orderNo); }));
        forgetProgressHistory();
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(waitUntil([this] { return progressHistory().contains("支付成功"); }))
            << progressHistory().join("|").toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        EXPECT_EQ(int(requests(paramPath(second)).size()), params);
        EXPECT_EQ(paidOrders().count(orderNo), 1);
        EXPECT_TRUE(refundReasons(orderNo).isEmpty());
        advance(2);
        open("S10000");
    }
    expectLedgerBalanced();
}

TEST_F(PaymentNoticesRoadTest, ASecondPaymentOfAPaidOrderIsRecordedToRefundAndTheOrderShowsItUntilItIsDone) {
    const QString firstPhone = kit::Bundle::dataDirectory();
    for (int i = 0; i < 3; ++i) {
        const Channel& first = kChannels[i];
        const Channel& second = kChannels[(i + 1) % 3];
        SCOPED_TRACE(first.row.toStdString());
        QTemporaryDir secondPhone;
        ASSERT_TRUE(secondPhone.isValid());
        // Whatever happens below, the test ends on the first phone.
        struct BackHome {
            QString dataDirectory;
            ~BackHome() { kit::Bundle::setDataDirectory(dataDirectory); }
        } backHome{firstPhone};
        const QString orderNo = makeOrder();
        openPayType(orderNo);
        fault(first.notice, "status", {{"status", 500}});
        payWith(first);
        EXPECT_TRUE(progressHistory().contains("支付正在处理"));
        // On another phone, the app knows nothing of the first payment: the
        // person pays again, with another channel.
        // (Signed out first: a session a sign-in elsewhere ended is another road.)
        signOut();
        switchPhone(secondPhone.path());
        ASSERT_TRUE(signIn());
        openPayType(orderNo);
        payWith(second);
        EXPECT_TRUE(progressHistory().contains("支付成功")) << progressHistory().join("|").toStdString();
        advance(2);
        // Back on the first phone the first notice gets through: the order
        // keeps one payment, and the other goes back.
        signOut();
        switchPhone(firstPhone);
        ASSERT_TRUE(signIn());
        clearFaults();
        ASSERT_TRUE(noticesTaken(2));   // refused when paid and once the app was back
        EXPECT_EQ(paidOrders().count(orderNo), 1);
        EXPECT_EQ(refundReasons(orderNo), QStringList{"duplicate"});
        EXPECT_EQ(detailStatus(orderNo), "已支付（退款中）");
        if (i == 0) screenshot("S30003-refunding");
        EXPECT_EQ(listStatus(), "已支付（退款中）");
        if (i == 0) screenshot("S30001-refunding");
        advanceSandboxHours(24);
        ASSERT_TRUE(signIn());   // the session lapsed meanwhile
        EXPECT_EQ(detailStatus(orderNo), "已支付（已退款）");
        if (i == 0) screenshot("S30003-refunded");
        open("S10000");
    }
    expectLedgerBalanced();
}

TEST_F(PaymentNoticesRoadTest, APaymentOfAnotherAmountIsRecordedToRefundAndThePersonMayPayAgain) {
    for (const Channel& c : kChannels) {
        SCOPED_TRACE(c.row.toStdString());
        const QString orderNo = makeOrder(1, 1500);
        openPayType(orderNo);
        // The fee changes while the cashier shows the one handed out.
        payWith(c, [&] {
            ASSERT_TRUE(sandbox().control("POST", "/ctl/payment/fee", QVariantMap{{"orderNo", orderNo}, {"amount", 1800}}).ok());
        });
        EXPECT_TRUE(progressHistory().contains("支付正在处理"));
        EXPECT_EQ(orderState(orderNo).value("state"), "unpaid");
        EXPECT_EQ(refundReasons(orderNo), QStringList{"amount"});
        EXPECT_EQ(kit::NoticeOutbox::shared().pendingCount(), 0) << "taken, to give back";

        // The notice was taken: "立即支付" opens the cashier for the fee.
        ASSERT_TRUE(tap("立即支付"));
        ASSERT_TRUE(cashierShows());
        ASSERT_TRUE(tap("取消"));
        ASSERT_TRUE(payButtonBack());
        EXPECT_EQ(detailStatus(orderNo), "待支付（退款中）");
        open("S10000");
    }
    expectLedgerBalanced();
}

} // namespace
