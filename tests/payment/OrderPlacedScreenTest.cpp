// S10021 / S10033: the placed order's rows, paying it with the wallet, and the
// way on to the order list.

#include "PaymentTesting.h"

#include "booking/OrderInfoViewController.h"
#include "booking/OrderSuccessInfo.h"

#include "app/QKClientPayCenter.h"

#include "kit/ui/Button.h"

namespace {

// Follows an order from the placed-order screen to payment and on to the order list, with orders
// made in the sandbox. The fixture signs in, openPlaced() goes to the page with a wrapped order
// result and waits for the detail answer, and the tests then tap buttons and read back rows,
// progress texts, the top page and the paid orders. Detail answers add up within one test, so
// whoever opens the screen again must wait for a higher count. placed() and labels() are meant for
// the time the placed-order screen is on top.
class OrderPlacedScreenTest : public paytest::PaymentScreenTest {
protected:
    void SetUp() override {
        PaymentScreenTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp(), so without this check the
        // sign-in would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(signIn());
    }
    static QVariant successInfo(const QString& orderNo, bool needPay) {
        return kit::wrap(net::makeModel<booking::OrderSuccessInfo>({{"orderNo", orderNo}, {"needPay", needPay}}));
    }
    void openPlaced(const QString& page, const QString& orderNo, bool needPay, int answers = 1) {
        app::PageManager::shareInstance()->gotoPage(page, {{"orderSucInfo", successInfo(orderNo, needPay)}}, "S10000");
        advance(1);
        ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", answers));
        advance(0.4);
    }
    booking::OrderInfoViewController* placed() const { return screenAs<booking::OrderInfoViewController>(); }
    QStringList labels() const {
        QStringList out;
        for (const auto& row : placed()->rows()) out << row.label;
        return out;
    }
};

TEST_F(OrderPlacedScreenTest, AnAppointmentToPayIsPaidWithTheWalletAndThenLeadsToItsList) {
    // The amount is in hundredths: 1500 / 100 is 15, which the screen writes as ¥15.0.
    const QString orderNo = makeOrder(1, 1500);
    openPlaced("S10021", orderNo, true);
    EXPECT_TRUE(progressHistory().contains("下单成功"));
    EXPECT_TRUE(seesText("立即支付"));
    EXPECT_TRUE(seesText("请在15分钟内完成支付,否则订单将被取消."));
    EXPECT_FALSE(seesText("完成"));
    EXPECT_TRUE(seesText("¥15.0"));
    for (const char* absent : {"就诊卡号:", "流 水 号 :", "支付方式:"}) EXPECT_FALSE(labels().contains(absent)) << absent;
    screenshot("S10021-to-pay");

    // Cancelled in the wallet: the screen stays payable.
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    // Emptied so that the cancellation text checked below can only come from this attempt.
    forgetProgressHistory();
    ASSERT_TRUE(tap("取消"));
    ASSERT_TRUE(waitUntil([] { return !app::QKClientPayCenter::sharePayService()->hasPendingAttempt(); }));
    advance(1.1);
    EXPECT_TRUE(progressHistory().contains("您取消了支付"));
    EXPECT_EQ(placed()->payButton()->title(kit::ControlState::Normal), "立即支付");

    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(waitUntil([this] { return placed()->payButton()->title(kit::ControlState::Normal) == "支付完成"; }));
    EXPECT_TRUE(paidOrders().contains(orderNo));
    screenshot("S10021-paid");
    ASSERT_TRUE(tap("支付完成"));
    advance(1);
    advance(1);
    EXPECT_EQ(topPageId(), "S30001");
    // One request belongs to the cancelled attempt and one to the paid one; tapping the finished
    // button must lead on without asking for parameters again.
    EXPECT_EQ(requests("/pay/alipay/getpayparam.json").size(), 2) << "no third payment";
}

TEST_F(OrderPlacedScreenTest, DoneLeadsHomeThenToThePersonalCentreThenToTheList) {
    struct Case {
        QString page;
        int orderType;
        QString list;
    };
    // S10033 leads to S30015 for both order types, so there the page decides the list, not the
    // type.
    const Case cases[] = {{"S10021", 1, "S30001"}, {"S10033", 2, "S30015"}, {"S10033", 1, "S30015"}};
    int answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.page + c.list).toStdString());
        openPlaced(c.page, makeOrder(c.orderType), false, ++answers);
        EXPECT_TRUE(seesText("完成"));
        EXPECT_FALSE(seesText("立即支付"));
        if (c.page == "S10033") {
            EXPECT_TRUE(labels().contains("排队序号:"));
            EXPECT_TRUE(seesText("凭本页面或短信凭证,及时到相关科室就诊,如需纸质报销凭证,请到缴费台获取."));
            screenshot("S10033-done");
        }
        // One tap sets off a timed chain: home is on top after 0.3, the personal centre after 0.8,
        // and the list by 2.3.
        ASSERT_TRUE(tap("完成"));
        advance(0.3);
        EXPECT_EQ(topPageId(), "S10000");
        advance(0.5);
        EXPECT_EQ(topPageId(), "S30002");
        advance(0.5);
        advance(1);
        EXPECT_EQ(topPageId(), c.list);
        EXPECT_TRUE(topParameters().value("needReload").toBool());
    }
}

TEST_F(OrderPlacedScreenTest, ASecondOrderStartsCleanAndIsPaidOnItsOwn) {
    const QString first = makeOrder();
    openPlaced("S10021", first, true);
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(waitUntil([this] { return placed()->payButton()->title(kit::ControlState::Normal) == "支付完成"; }));

    open("S10000");
    const QString second = makeOrder(1, 0);
    // The answer is held back so that the screen can be looked at before the second order's
    // details arrive.
    fault("/order/orderinfo/detail.json", "delay", {{"delayMs", 400}});
    app::PageManager::shareInstance()->gotoPage("S10021", {{"orderSucInfo", successInfo(second, true)}}, "S10000");
    advance(1);
    EXPECT_TRUE(placed()->rows().isEmpty()) << "the first order's rows are gone";
    EXPECT_FALSE(seesText("支付完成"));
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", 2));
    advance(0.4);
    EXPECT_TRUE(seesText("¥0.0"));
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows()) << "the second order is paid, not taken for paid";
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(second); }));
}

TEST_F(OrderPlacedScreenTest, AFailedDetailShowsItsTextAndNoButtons) {
    fault("/order/orderinfo/detail.json", "status", {{"status", 500}});
    openPlaced("S10021", makeOrder(), true);
    EXPECT_FALSE(seesText("立即支付"));
    EXPECT_FALSE(seesText("完成"));
    // Either text will do: filter() keeps the entries containing the text, and the check fails
    // only when both lists are empty.
    EXPECT_FALSE(progressHistory().filter("请求失败").isEmpty() && progressHistory().filter("获取订单详情失败").isEmpty());
}

} // namespace
