// Second taps and late steps of the order screens: "立即支付" on the placed
// order (S10021 / S10033) and "取消预约" on the order detail (S30003) send
// one request until its reply, and the way on after "完成" (home, the
// personal centre, the list) stops once the person went elsewhere.

#include "PaymentTesting.h"

#include "booking/OrderInfoViewController.h"
#include "booking/OrderSuccessInfo.h"

#include "kit/ui/Button.h"

namespace orderbuttons {

const QString kDetailPath = QStringLiteral("/order/orderinfo/detail.json");
const QString kWalletParams = QStringLiteral("/pay/alipay/getpayparam.json");
const QString kCancelPath = QStringLiteral("/order/cancelorder/cancel.json");

class OrderButtonsTest : public paytest::PaymentScreenTest {
protected:
    void SetUp() override {
        PaymentScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(signIn());
    }
    void openPlaced(const QString& page, const QString& orderNo, bool needPay, int answers) {
        const auto info = net::makeModel<booking::OrderSuccessInfo>({{"orderNo", orderNo}, {"needPay", needPay}});
        app::PageManager::shareInstance()->gotoPage(page, {{"orderSucInfo", kit::wrap(info)}}, "S10000");
        advance(1);
        ASSERT_TRUE(waitForAnswer(kDetailPath, answers));
        advance(0.4);
    }
};

TEST_F(OrderButtonsTest, DoneStopsLeadingOnOnceThePersonWentElsewhere) {
    struct Case {
        QString page;
        int orderType;
        double leftAfter;   // seconds after "完成" the person opened 健康资讯
    };
    // Left on the home page (before the centre opens), and on the centre
    // (before the list opens).
    const Case cases[] = {{"S10021", 1, 0.3}, {"S10033", 2, 0.3}, {"S10021", 1, 0.8}, {"S10033", 2, 0.8}};
    int answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.page + QString::number(c.leftAfter)).toStdString());
        openPlaced(c.page, makeOrder(c.orderType), false, ++answers);
        ASSERT_TRUE(tap("完成"));
        advance(c.leftAfter);
        EXPECT_EQ(topPageId(), c.leftAfter < 0.5 ? "S10000" : "S30002");
        app::PageManager::shareInstance()->gotoPage("S10034");
        advance(1);
        advance(1);
        EXPECT_EQ(topPageId(), "S10034");
        open("S10000");
    }
}

TEST_F(OrderButtonsTest, PayNowOnThePlacedOrderAsksForOnePaymentUntilTheWalletAnswers) {
    for (const QString& page : QStringList{"S10021", "S10033"}) {
        SCOPED_TRACE(page.toStdString());
        const int before = int(requests(kWalletParams).size());
        const QString orderNo = makeOrder(page == "S10021" ? 1 : 2);
        openPlaced(page, orderNo, true, page == "S10021" ? 1 : 2);
        fault(kWalletParams, "delay", {{"delayMs", 500}});
        ASSERT_TRUE(tap("立即支付"));
        auto* placed = screenAs<booking::OrderInfoViewController>();
        ASSERT_TRUE(placed);
        EXPECT_TRUE(placed->payButton()->isBusy());
        tap("立即支付");
        ASSERT_TRUE(cashierShows());
        // The cashier is open: still one payment asked for.
        EXPECT_TRUE(placed->payButton()->isBusy());
        EXPECT_EQ(requests(kWalletParams).size(), before + 1);
        ASSERT_TRUE(tap("取消"));
        ASSERT_TRUE(waitUntil([placed] { return !placed->payButton()->isBusy(); }));
        clearFaults();
        advance(1.1);
        EXPECT_EQ(requests(kWalletParams).size(), before + 1);
        open("S10000");
    }
}

TEST_F(OrderButtonsTest, CancelOnTheOrderDetailSendsOneCancelUntilItsReply) {
    const QString orderNo = makeOrder();
    open("S30001", {{"needReload", true}});
    open("S30003", {{"orderParam", orderRecord(orderNo, 0)}});
    ASSERT_TRUE(waitForAnswer(kDetailPath));
    advance(0.5);
    fault(kCancelPath, "delay", {{"delayMs", 500}});
    ASSERT_TRUE(tap("取消预约"));
    ASSERT_TRUE(pressAlertButton("确定"));
    // While the cancel is on its way the button takes no tap: no second
    // alert, no second cancel.
    tap("取消预约");
    EXPECT_TRUE(alertText().isEmpty());
    ASSERT_TRUE(waitForAnswer(kCancelPath));
    advance(1.1);
    letTheNetworkRun(300);
    EXPECT_EQ(requests(kCancelPath).size(), 1);
    EXPECT_EQ(topPageId(), "S30001");
    EXPECT_EQ(orderState(orderNo).value("state"), "cancelled");
}

} // namespace orderbuttons
