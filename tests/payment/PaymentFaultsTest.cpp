// The same failures at every request of the payment and order screens: a
// clear text (or, for an ended session, the sign-in page), nothing paid or
// cancelled by it, and the same step working once the failure is gone.

#include "PaymentTesting.h"

#include "booking/PayTypeViewController.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/ui/Button.h"
#include "session/OrderInfoManager.h"

#include <functional>

namespace {

// Puts requests of the payment and order screens through one table of failures. A test describes
// its request as a Step of callbacks, and failEachWay plays it twice per failure: with the fault
// set, when the step must show its text or the sign-in page and do no work, and again without it,
// when it must work. The orderNo field carries the order from the callback that makes it to the
// one that checks it.
struct Failure {
    const char* what;
    const char* kind;
    QVariantMap more;
    bool endsSession;   // the back-end says the sign-in is gone
};

// The first four break the transport or the reply and lead to the step's failedText; the last two
// are well-formed refusals that end the session and lead to the sign-in page S10017.
const Failure kFailures[] = {
    {"server error", "status", {{"status", 500}}, false},
    {"cut body", "unparsable", {}, false},
    {"array instead of an object", "reply", {{"reply", QVariantList{1, 2}}}, false},
    {"connection dropped", "drop", {}, false},
    {"sign-in expired", "code", {{"code", "-2"}}, true},
    {"signed in elsewhere", "code", {{"code", "-6"}}, true},
};

class PaymentFaultsTest : public paytest::SignedInPaymentTest {
protected:
    // One step of a screen that sends `path`: `run` drives it and waits for
    // its answer, `worked` tells whether it did its work.
    struct Step {
        const char* name;
        QString path;
        std::function<void()> prepare;   // brings the screen to the step, no fault yet
        std::function<void()> run;
        // Read after both passes: it must be false under the fault and true without it, so it has
        // to rest on something only a successful run brings about.
        std::function<bool()> worked;
        const char* failedText;          // shown for a failure of the network or the reply
    };

    // Runs `step` under each failure, then once more without it.
    void failEachWay(const Step& step) {
        // Six failures with two passes each make 12 runs of a step, and 36 for the three channels.
        for (const Failure& f : kFailures) {
            SCOPED_TRACE(std::string(step.name) + ": " + f.what);
            // The previous round may have ended the session, and so may the fault of this one;
            // hence the sign-in here and again before the second pass.
            ASSERT_TRUE(signIn());
            step.prepare();
            // An ASSERT inside a callback leaves only the callback, so this check is what stops
            // the round.
            if (HasFatalFailure()) return;
            QVariantMap more = f.more;
            more.insert("times", 4);   // a dropped POST is sent again
            // Set after prepare, so that its requests meet no fault, and before run, which sends
            // the one under test.
            fault(step.path, f.kind, more);
            forgetProgressHistory();
            step.run();
            if (HasFatalFailure()) return;
            advance(1.2);
            if (f.endsSession) {
                EXPECT_EQ(topPageId(), "S10017") << "asked to sign in again";
                if (!alertText().isEmpty()) pressAlertButton("好");   // signed in elsewhere: told so
            }
            else EXPECT_TRUE(progressHistory().contains(step.failedText)) << progressHistory().join("|").toStdString();
            // Some steps judge by the texts on screen, so this comes before S10000 replaces the
            // page.
            EXPECT_FALSE(step.worked());
            clearFaults();
            open("S10000");

            ASSERT_TRUE(signIn());
            step.prepare();
            if (HasFatalFailure()) return;
            step.run();
            if (HasFatalFailure()) return;
            advance(1.2);
            EXPECT_TRUE(step.worked()) << "works again once the failure is gone";
            open("S10000");
        }
    }

    QString orderNo;
};

TEST_F(PaymentFaultsTest, ThePayWayListOfThePayTypeScreen) {
    // The prepare callback is empty: opening the page sends the request, so the fault must be in
    // place before that.
    failEachWay({"pay ways", "/pay/paychannellist.json", [] {},
                 [this] {
                     const int before = int(requests("/pay/paychannellist.json").size());
                     open("S10055", {{"orderResult", orderRecord(makeOrder(), 1500)}});
                     ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json", before + 1));
                 },
                 [this] { return seesText("支付宝支付") && seesText("¥15.0 元"); }, "请求失败"});
}

TEST_F(PaymentFaultsTest, EachChannelsPayParametersOnThePayTypeScreen) {
    const struct {
        const char* row;
        QString path;
    } channels[] = {
        {"支付宝支付", "/pay/alipay/getpayparam.json"},
        {"微信支付", "/pay/wxpay/getpayparam.json"},
        {"银联支付", "/pay/unionpay/getpayparam.json"},
    };
    for (const auto& channel : channels) {
        failEachWay({channel.row, channel.path,
                     [this] {
                         orderNo = makeOrder();
                         const int before = int(requests("/pay/paychannellist.json").size());
                         open("S10055", {{"orderResult", orderRecord(orderNo, 1500)}});
                         ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json", before + 1));
                         advance(0.1);
                     },
                     [this, &channel] {
                         const int before = int(requests(channel.path).size());
                         ASSERT_TRUE(tap(channel.row));
                         ASSERT_TRUE(tap("立即支付"));
                         ASSERT_TRUE(waitForAnswer(channel.path, before + 1));
                         // The cashier, or the attempt's end without one.
                         ASSERT_TRUE(waitUntil([this] {
                             auto* screen = screenAs<booking::PayTypeViewController>();
                             // An attempt ends this wait in one of three ways: a cashier opens, an
                             // ended session has put another page on top (screen is null), or the
                             // pay button is usable again after an error. The null test must come
                             // before payButton().
                             return !kit::PaymentCashier::showing().isEmpty() || !screen || screen->payButton()->isEnabled();
                         }));
                         // Under a fault the run stops here unpaid. Should a cashier open all the
                         // same, the payment goes through and worked() turns the round into a
                         // failure.
                         if (kit::PaymentCashier::showing().isEmpty()) return;
                         ASSERT_TRUE(tap("确认支付"));
                         ASSERT_TRUE(waitUntil([this] { return progressHistory().contains("支付成功"); }));
                     },
                     [this] { return paidOrders().contains(orderNo); }, "请求失败"});
    }
}

TEST_F(PaymentFaultsTest, TheOrderDetailAndItsCancel) {
    failEachWay({"detail", "/order/orderinfo/detail.json", [] {},
                 [this] {
                     orderNo = makeOrder();
                     const int before = int(requests("/order/orderinfo/detail.json").size());
                     open("S30003", {{"orderParam", orderRecord(orderNo, 0)}});
                     ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", before + 1));
                 },
                 [this] { return seesText(orderNo) && seesText("取消预约"); }, "请求失败"});

    failEachWay({"cancel", "/order/cancelorder/cancel.json",
                 [this] {
                     orderNo = makeOrder();
                     const int before = int(requests("/order/orderinfo/detail.json").size());
                     // Loading the detail here keeps it out of the fault; only the cancel request
                     // is to fail.
                     open("S30003", {{"orderParam", orderRecord(orderNo, 0)}});
                     ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", before + 1));
                     advance(0.3);
                 },
                 [this] {
                     const int before = int(requests("/order/cancelorder/cancel.json").size());
                     ASSERT_TRUE(tap("取消预约"));
                     ASSERT_TRUE(pressAlertButton("确定"));
                     ASSERT_TRUE(waitForAnswer("/order/cancelorder/cancel.json", before + 1));
                 },
                 [this] { return orderState(orderNo).value("state") == "cancelled"; }, "请求失败"});
}

TEST_F(PaymentFaultsTest, TheFirstPageOfTheOrderList) {
    // No order is made here, so the check needs the signed-in account to have one waiting for
    // payment in its list already.
    failEachWay({"order list", "/order/orderinfo/list.json", [] {},
                 [this] {
                     const int before = int(requests("/order/orderinfo/list.json").size());
                     open("S30001", {{"needReload", true}});
                     ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json", before + 1));
                 },
                 [this] { return seesText("待支付") && !seesText("您暂无预约信息"); }, "请求失败"});
}

} // namespace
