// The road from a booked session to a paid order with each channel: the
// appointment confirm screen, the SMS step and the submission, then S10055,
// the channel's cashier, "支付成功", home and the appointment list; the
// sandbox shows the order paid and the session one place shorter.

#include "../booking/BookingTestSupport.h"

#include "booking/OrderSuccessInfo.h"

#include "kit/services/MessagingPlatform.h"
#include "kit/services/PaymentCashier.h"
#include "kit/testing/ControlTesting.h"

namespace {

class BookAndPayRoadTest : public booktest::BookingScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BookAndPayRoadTest, FromTheConfirmScreenToAPaidOrderInTheList) {
    const QString row = QString::fromUtf8(GetParam());
    ASSERT_TRUE(signIn());
    kit::MessagingPlatform::shared().setAppInstalled(true);
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    auto* field = qobject_cast<ui::TextEditorCell*>(table()->cellForRow({0, 6}))->textEditor();
    ASSERT_TRUE(kit::test::typeText(field, QStringLiteral("123")));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10056"));
    ASSERT_TRUE(waitForAnswer(path(kCode)));
    ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(QStringLiteral("5002"))));
    ASSERT_TRUE(waitForAnswer(path(kSubmit)));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10055"));
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
    ASSERT_TRUE(info);
    const QString orderNo = kit::stringValue(info->ID);

    ASSERT_TRUE(waitForAnswer(QStringLiteral("/pay/paychannellist.json")));
    advance(0.1);
    EXPECT_TRUE(seesText(QStringLiteral("¥100.0 元")));
    ASSERT_TRUE(tap(row));
    ASSERT_TRUE(tap(QStringLiteral("立即支付")));
    ASSERT_TRUE(waitUntil([] { return !kit::PaymentCashier::showing().isEmpty(); }));
    ASSERT_TRUE(tap(QStringLiteral("确认支付")));
    ASSERT_TRUE(waitUntil([] {
        for (const auto& r : ui::MixProgressHUD::records())
            if (r.text == QStringLiteral("支付成功")) return true;
        return false;
    }));
    // The message stays for its second while home and the list open.
    advance(0.5);
    EXPECT_EQ(progressText(), QStringLiteral("支付成功"));
    if (row == QStringLiteral("支付宝支付")) screenshot(QStringLiteral("S30001-paid"));
    advance(0.5);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30001"));
    const QVariantMap order = sandbox().control("GET", "/ctl/payment/order?orderNo=" + orderNo).json.toMap();
    EXPECT_EQ(order.value(QStringLiteral("state")), QStringLiteral("paid"));
    EXPECT_EQ(order.value(QStringLiteral("action")).toInt(), 2);
    // The list shows it paid.
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/order/orderinfo/list.json")));
    advance(0.1);
    EXPECT_TRUE(seesText(QStringLiteral("已支付")));
}

INSTANTIATE_TEST_SUITE_P(EachChannel, BookAndPayRoadTest, ::testing::Values("支付宝支付", "微信支付", "银联支付"));

} // namespace
