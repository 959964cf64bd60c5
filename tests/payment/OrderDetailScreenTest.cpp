// S30003: an order's rows and bottom bar by its action, paying it, cancelling
// it (the session gets its place back) and booking the doctor again.

#include "PaymentTesting.h"

#include "booking/SubscribeDetailViewController.h"
#include "session/OrderInfoManager.h"

#include "kit/ui/Button.h"

namespace {

// Drives S30003 for a signed-in account and compares what the screen shows with the order's state
// in the sandbox. A test takes a seeded order by its number or places one with makeOrder, opens it
// through openDetail and then acts on the bottom bar. Answers are counted from the start of the
// test, not from the last opening, so a test that opens the detail more than once passes the
// running total.
class OrderDetailScreenTest : public paytest::PaymentScreenTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before signing in on a half-built fixture.
    void SetUp() override {
        PaymentScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(signIn());
    }
    // Goes over S30001, so that the detail lies on a list. `answers` is the total of detail
    // answers expected so far in the test. A failed ASSERT in here ends only this helper: the
    // calling test goes on and may find detail() null.
    void openDetail(const QString& orderNo, int answers = 1) {
        open("S30001", {{"needReload", true}});
        open("S30003", {{"orderParam", orderRecord(orderNo, 0)}});
        ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", answers));
        advance(0.5);
    }
    booking::SubscribeDetailViewController* detail() const {
        return screenAs<booking::SubscribeDetailViewController>();
    }
    QStringList labels() const {
        QStringList out;
        for (const auto& row : detail()->rows()) out << row.label;
        return out;
    }
};

TEST_F(OrderDetailScreenTest, TheBarFollowsTheActionOfTheOrder) {
    struct Case {
        QString orderNo;
        int barHeight;
        QStringList buttons;   // shown
        QStringList absent;
        QString title;
    };
    // Height and buttons go together: 140 holds two buttons and the payment notice, 90 a single
    // button, 0 none.
    const Case cases[] = {
        {"20261201000001", 140, {"立即支付", "取消预约", "请在15分钟内完成支付,否则订单将被取消."}, {"复诊预约"}, "预约详情"},
        {"20261201000002", 90, {"取消挂号"}, {"立即支付", "复诊预约"}, "挂号详情"},
        {"20261201000004", 0, {}, {"立即支付", "取消预约", "复诊预约"}, "预约详情"},
        {"20261201000005", 90, {"复诊预约"}, {"立即支付", "取消预约"}, "预约详情"},
        {"20261201000006", 90, {"复诊预约"}, {"立即支付", "取消预约"}, "预约详情"},
    };
    int answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderNo.toStdString());
        // Five openings in one test: the first case waits for answer 1, the last for answer 5.
        // With a constant 1 the wait would already be met from the second case on, and the checks
        // could run before the rows arrived.
        openDetail(c.orderNo, ++answers);
        ASSERT_NE(detail(), nullptr);
        EXPECT_EQ(int(detail()->bottomBar()->frame().height()), c.barHeight);
        EXPECT_EQ(title(), c.title);
        for (const QString& t : c.buttons) EXPECT_TRUE(seesText(t)) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(seesText(t)) << t.toStdString();
        if (c.barHeight == 140) screenshot("S30003-unpaid");
        if (c.title == "挂号详情") {
            EXPECT_FALSE(labels().contains("订 单 号 :"));
            EXPECT_FALSE(labels().contains("手机号码:"));
            EXPECT_TRUE(labels().contains("排队序号:")) << "also without a queue number";
            screenshot("S30003-same-day");
        } else {
            EXPECT_TRUE(labels().contains("订 单 号 :"));
            EXPECT_FALSE(labels().contains("排队序号:"));
        }
        goBack();
    }
}

TEST_F(OrderDetailScreenTest, AnotherOrderClearsThePreviousOrdersRowsBeforeItsAnswer) {
    openDetail("20261201000001");
    ASSERT_FALSE(detail()->rows().isEmpty());
    goBack();
    // Holds the second order's answer back for 500 ms, which leaves time to look at the screen
    // before it comes. Only then could leftover rows of the unpaid order show.
    fault("/order/orderinfo/detail.json", "delay", {{"delayMs", 500}});
    open("S30003", {{"orderParam", orderRecord("20261201000005", 0)}});
    EXPECT_TRUE(detail()->rows().isEmpty());
    EXPECT_FALSE(seesText("立即支付"));
    EXPECT_EQ(int(detail()->bottomBar()->frame().height()), 0);
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", 2));
    advance(0.1);
    EXPECT_TRUE(seesText("复诊预约"));
}

TEST_F(OrderDetailScreenTest, OpenedWhileTheListsFirstPageLoadsTheDetailStillShows) {
    // The list leaves while its first page is on its way: it gives up its own
    // request, never the detail's.
    fault("/order/orderinfo/list.json", "delay", {{"delayMs", 500}});
    // Two gotoPage calls with no advance between them, so the list is left while its delayed
    // request is still open.
    app::PageManager::shareInstance()->gotoPage("S30001", {{"needReload", true}});
    app::PageManager::shareInstance()->gotoPage("S30003", {{"orderParam", orderRecord("20261201000005", 0)}});
    advance(1);
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/detail.json", 1));
    advance(0.5);
    ASSERT_NE(detail(), nullptr);
    EXPECT_TRUE(labels().contains("订 单 号 :"));
    EXPECT_TRUE(seesText("复诊预约"));
    EXPECT_EQ(int(detail()->bottomBar()->frame().height()), 90);
    screenshot("S30003-after-list-left-loading");
}

TEST_F(OrderDetailScreenTest, CancellingFreesThePlaceAndOpensTheListOfTheOrdersKind) {
    int details = 0;
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        const QString orderNo = makeOrder(type);
        // Read after makeOrder, when the new order already holds its place. Cancelling must
        // therefore give one more: 7 left after booking become 8.
        const int places = orderState(orderNo).value("places").toInt();
        openDetail(orderNo, ++details);
        ASSERT_TRUE(tap(type == 1 ? "取消预约" : "取消挂号"));
        EXPECT_TRUE(alertText().contains("确定要取消该订单？"));
        ASSERT_TRUE(pressAlertButton("确定"));
        // The order type doubles as the count of cancels: type 1 runs first and waits for the
        // first answer, type 2 for the second.
        ASSERT_TRUE(waitForAnswer("/order/cancelorder/cancel.json", type));
        advance(1.1);
        // openDetail came over S30001 for both types, so ending on S30015 for type 2 shows that
        // the order's kind, not the page underneath, decides where a cancel leads.
        EXPECT_EQ(topPageId(), type == 1 ? "S30001" : "S30015");
        EXPECT_TRUE(progressHistory().contains("订单已取消"));
        EXPECT_EQ(orderState(orderNo).value("state"), "cancelled");
        EXPECT_EQ(orderState(orderNo).value("places").toInt(), places + 1);

        // Cancelled, it reads as the seeded cancelled orders do: it may be
        // booked again, and nothing else.
        EXPECT_EQ(orderState(orderNo).value("action").toInt(), 10);
        openDetail(orderNo, ++details);
        ASSERT_NE(detail(), nullptr);
        EXPECT_EQ(int(detail()->bottomBar()->frame().height()), 90);
        EXPECT_TRUE(seesText("复诊预约"));
        if (type == 1) {
            // Stays empty when no row has the label, and the comparison below then fails.
            QString status;
            for (const auto& row : detail()->rows())
                if (row.label == "订单状态:") status = row.value;
            EXPECT_EQ(status, "已取消");
        }
        for (const char* absent : {"立即支付", "取消预约", "取消挂号"}) EXPECT_FALSE(seesText(absent)) << absent;
        if (type == 1) screenshot("S30003-cancelled");
    }
}

TEST_F(OrderDetailScreenTest, AnOrderLeftUnpaidFifteenMinutesReadsLapsedAndOffersNothing) {
    const QString orderNo = makeOrder();
    const int places = orderState(orderNo).value("places").toInt();
    // Moves the clock by 15 * 60 = 900 seconds, exactly the limit, before the detail is opened, so
    // that its answer already describes the lapsed order.
    ASSERT_TRUE(sandbox().control("POST", "/ctl/clock", QVariantMap{{"advanceSeconds", 15 * 60}}).ok());
    openDetail(orderNo);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(int(detail()->bottomBar()->frame().height()), 0);
    for (const char* absent : {"立即支付", "取消预约", "复诊预约"}) EXPECT_FALSE(seesText(absent)) << absent;
    QString status;
    for (const auto& row : detail()->rows())
        if (row.label == "订单状态:") status = row.value;
    EXPECT_EQ(status, "已过期");
    EXPECT_EQ(orderState(orderNo).value("state"), "lapsed");
    EXPECT_EQ(orderState(orderNo).value("places").toInt(), places + 1);
    screenshot("S30003-lapsed");
}

TEST_F(OrderDetailScreenTest, ARefusedCancelShowsItsMessageAndTheOrderStays) {
    openDetail("20261201000001");
    fault("/order/cancelorder/cancel.json", "code", {{"code", "1"}, {"message", "已过取消时限"}});
    ASSERT_TRUE(tap("取消预约"));
    ASSERT_TRUE(pressAlertButton("确定"));
    ASSERT_TRUE(waitForAnswer("/order/cancelorder/cancel.json"));
    advance(0.6);
    EXPECT_TRUE(progressHistory().contains("已过取消时限"));
    EXPECT_EQ(topPageId(), "S30003");
    EXPECT_EQ(orderState("20261201000001").value("state"), "unpaid");
}

TEST_F(OrderDetailScreenTest, PayingFromTheDetailReloadsItPaidOnTheWayBack) {
    const QString orderNo = makeOrder();
    openDetail(orderNo);
    ASSERT_TRUE(tap("立即支付"));
    // The detail and S10055 both have a "立即支付". Checking the page between the two taps makes sure
    // that the second one presses the button of S10055.
    ASSERT_EQ(topPageId(), "S10055");
    ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json"));
    advance(0.1);
    ASSERT_TRUE(tap("支付宝支付"));
    ASSERT_TRUE(tap("立即支付"));
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(waitUntil([&] { return paidOrders().contains(orderNo); }));
    EXPECT_EQ(orderState(orderNo).value("state"), "paid");
}

TEST_F(OrderDetailScreenTest, BookingAgainWritesTheSelectionAfterTheHomePageAppeared) {
    openDetail("20261201000005");
    // Fetched before the tap, because detail() looks at the screen on top, and that is S10016 by
    // the time the ids are compared.
    const auto order = detail()->order();
    ASSERT_TRUE(order);
    ASSERT_TRUE(tap("复诊预约"));
    advance(1);
    advance(1);
    EXPECT_EQ(topPageId(), "S10016");
    const QVariantMap p = topParameters();
    EXPECT_EQ(p.value("doctorListType"), QVariant(QStringLiteral("2")));
    EXPECT_EQ(p.value("doctorId"), order->expertId);
    EXPECT_EQ(p.value("deptId"), order->hospDeptId);
    EXPECT_TRUE(p.contains("orderParam"));
    // The selection is shared state, not part of the page's parameters, so it is checked
    // separately and only after the stop at the home page.
    auto* selection = session::OrderInfoManager::shareManager();
    ASSERT_TRUE(selection->selectedDoctor) << "kept although the home page appeared on the way";
    EXPECT_EQ(selection->selectedDoctor->ID, order->expertId);
    ASSERT_TRUE(selection->selectedDeparment);
    EXPECT_EQ(selection->selectedDeparment->ID, order->hospDeptId);
    EXPECT_EQ(selection->orderType, 1);
}

} // namespace
