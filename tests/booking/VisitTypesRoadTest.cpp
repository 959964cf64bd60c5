// Every seeded visit type booked to a placed order on both confirm screens,
// each with the pay mode its type has: 初诊 lets the patient choose (online
// by default), 复诊 is paid online, 产检建档 at the hospital.

#include "BookingTestSupport.h"

#include "booking/OrderDetailTask.h"
#include "booking/OrderResult.h"
#include "booking/OrderSuccessInfo.h"

#include "kit/testing/ControlTesting.h"
#include "kit/testing/UiTesting.h"

namespace {

using booktest::Answer;
using booktest::run;

// Drives complete bookings from a table of visit types, pairing entry i with the session at index
// i in the running test. chooseSchedule must come first, because the confirm screens work from the
// selection kept in the shared OrderInfoManager. The type is then picked, its entry filled and the
// order submitted, on the appointment screen through an SMS code page. placedAs finally checks the
// request body, the success page's parameters and the order read back from the sandbox. Request
// counts run on across rounds, so waits use i + 1 or a count taken just before the action.
struct VisitType {
    const char* name;
    int row;                   // on the visit-type picker
    const char* entry;         // the typed entry to fill, and with what
    const char* value;
    qlonglong payMode;         // "payType" the order goes out with
    bool needPay;
};

// `row` serves twice: it is the picker row to tap, and row + 1 is the "visitType" sent, so row 2
// goes out as "3". A null `entry` means the type has nothing to fill in. Both tests use the order
// of these entries.
const VisitType kVisitTypes[] = {
    {"初诊", 0, "就诊卡后三位", "123", 1, true},
    {"复诊", 1, "上次就诊号", "A1234", 1, true},
    {"产检建档", 2, nullptr, nullptr, 0, false},
};

class VisitTypesRoadTest : public booktest::BookingScreenTest {
protected:
    // Asks for the order with a task of its own, so the checks see what the sandbox stored and not
    // what a screen kept.
    booking::OrderResultPtr readBack(const QVariant& orderNo) {
        OrderDetailTask task;
        const Answer a = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("orderNo"), orderNo}}, done); });
        return kit::unwrap<booking::OrderResult>(a.data);
    }
    // The visit type chosen through its picker from the confirm screen's
    // row `row`.
    void chooseVisitType(int row, const VisitType& type, const QString& confirmPage) {
        ASSERT_TRUE(kit::test::tapRow(table(), {0, row}));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10043"));
        // Counted while the picker is on top, so that the wait below needs a request made after
        // the choice, not the one from opening the confirm screen.
        const int payTypesAsked = int(requests(path(kPayType)).size());
        ASSERT_TRUE(kit::test::tapRow(table(), {0, type.row}));
        // Leaves time for the picker to close by itself before the top page is checked.
        advance(0.6);
        ASSERT_EQ(topPageId(), confirmPage);
        // Back on the appointment screen the order's settings are loaded
        // again and then the visit type's pay mode, which 确定 goes by.
        if (confirmPage == QStringLiteral("S10041")) {
            ASSERT_TRUE(waitForAnswer(path(kPayType), payTypesAsked + 1));
        } else {
            // No pay-type request is awaited on the same-day screen, so there is no count to wait
            // for, only time to give.
            letTheNetworkRun(300);
        }
        advance(0.1);
        EXPECT_TRUE(rowTexts().contains(QStringLiteral("初/复诊: ") + QString::fromUtf8(type.name))) << rowTexts().join("|").toStdString();
    }
    void fill(const VisitType& type) {
        // The parameter hides the inherited method of the same name, hence `this->`.
        if (type.entry) { ASSERT_TRUE(this->type(QString::fromUtf8(type.entry), QString::fromUtf8(type.value))); }
    }
    void placedAs(const VisitType& type, const QString& page, const char* submitPath) {
        ASSERT_EQ(topPageId(), page) << lastError().toStdString();
        EXPECT_EQ(lastBody(submitPath).value(QStringLiteral("payType")), QVariant(type.payMode));
        // Sent as text, unlike the pay mode above: 初诊 goes out as "1".
        EXPECT_EQ(lastBody(submitPath).value(QStringLiteral("visitType")), QVariant(QString::number(type.row + 1)));
        const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->needPay, type.needPay);
        const auto order = readBack(info->ID);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->visitType, QVariant(QString::fromUtf8(type.name)));
        EXPECT_EQ(order->payTypeName, QVariant(type.payMode == 1 ? QStringLiteral("在线支付") : QStringLiteral("到院支付")));
        // Holds for online payment too, since the test stops before anything is paid.
        EXPECT_FALSE(order->paid);
    }
};

TEST_F(VisitTypesRoadTest, EachVisitTypeIsBookedOnTheAppointmentScreenWithItsPayMode) {
    ASSERT_TRUE(signIn());
    // Entry i is the session for visit type i, a different one for each order.
    const struct {
        QString doctor, session;
    } sessions[] = {{QStringLiteral("3001"), QStringLiteral("5002")},
                    {QStringLiteral("3001"), QStringLiteral("5003")},
                    {QStringLiteral("3004"), QStringLiteral("5014")}};
    for (int i = 0; i < 3; ++i) {
        const VisitType& type = kVisitTypes[i];
        SCOPED_TRACE(type.name);
        chooseSchedule(sessions[i].doctor, sessions[i].session);
        // A failed ASSERT inside a helper leaves only that helper; the wrapper ends the test as
        // well, so it does not go on tapping on the wrong screen.
        ASSERT_NO_FATAL_FAILURE(openConfirm(sessions[i].session));
        // Row 0 is what the screen starts with, so the picker is skipped. The visit type is row 2
        // here but row 3 on the same-day screen.
        if (type.row != 0) { ASSERT_NO_FATAL_FAILURE(chooseVisitType(2, type, QStringLiteral("S10041"))); }
        ASSERT_NO_FATAL_FAILURE(fill(type));
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10056")) << lastError().toStdString();
        // One code is requested per round, so round i waits for answer i + 1. Reading the code
        // from the sandbox before that could give none.
        ASSERT_TRUE(waitForAnswer(path(kCode), i + 1));
        const int submitted = int(requests(path(kSubmit)).size());
        ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(sessions[i].session)));
        ASSERT_TRUE(waitForAnswer(path(kSubmit), submitted + 1));
        advance(1);
        // The page reached depends on the pay mode: S10055 when payment is still needed, S10021
        // when it is made at the hospital.
        ASSERT_NO_FATAL_FAILURE(placedAs(type, type.needPay ? QStringLiteral("S10055") : QStringLiteral("S10021"), kSubmit));
        open(QStringLiteral("S10000"));
        advance(1);
        // The patient's number gets one code a minute.
        ASSERT_TRUE(sandbox().control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{QStringLiteral("advanceSeconds"), 61}}).ok());
    }
}

TEST_F(VisitTypesRoadTest, EachVisitTypeIsBookedOnTheSameDayScreenWithItsPayMode) {
    ASSERT_TRUE(signIn());
    const struct {
        QString doctor, session;
    } sessions[] = {{QStringLiteral("3001"), QStringLiteral("5001")},
                    {QStringLiteral("3009"), QStringLiteral("5031")},
                    {QStringLiteral("3013"), QStringLiteral("5047")}};
    for (int i = 0; i < 3; ++i) {
        const VisitType& type = kVisitTypes[i];
        SCOPED_TRACE(type.name);
        chooseSchedule(sessions[i].doctor, sessions[i].session);
        open(QStringLiteral("S10048"), {{QStringLiteral("shiftCaseId"), sessions[i].session}});
        // This screen is opened without a patient; its configuration is awaited only after one has
        // been picked.
        ASSERT_TRUE(tap(QStringLiteral("请选择就诊人")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S30013"));
        ASSERT_TRUE(waitForAnswer(path(kPatients), i + 1));
        ASSERT_TRUE(tap(QStringLiteral("张三")));
        advance(0.6);
        ASSERT_TRUE(waitForAnswer(path(kSameDayConfig), i + 1));
        advance(0.1);
        // The pay channel the configuration offers first stays offered.
        EXPECT_EQ(rowTexts().value(1), QStringLiteral("支付方式: 支付宝"));
        if (type.row != 0) { ASSERT_NO_FATAL_FAILURE(chooseVisitType(3, type, QStringLiteral("S10048"))); }
        ASSERT_NO_FATAL_FAILURE(fill(type));
        if (!type.needPay) screenshot(QStringLiteral("S10048-visit-type-at-hospital"));
        const int submitted = int(requests(path(kSameDaySubmit)).size());
        // 确定 sends the order directly here, with no SMS page in between, so the submit count is
        // taken just before the tap.
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(waitForAnswer(path(kSameDaySubmit), submitted + 1));
        advance(1);
        // Both pay modes end on S10033, so the page id cannot tell them apart; the block below
        // checks the buttons for the hospital case.
        ASSERT_NO_FATAL_FAILURE(placedAs(type, QStringLiteral("S10033"), kSameDaySubmit));
        if (!type.needPay) {
            // The page's texts are read only after the order detail has arrived.
            ASSERT_TRUE(waitForAnswer(QStringLiteral("/order/orderinfo/detail.json")));
            advance(0.5);
            EXPECT_TRUE(seesText(QStringLiteral("完成")));
            EXPECT_FALSE(seesText(QStringLiteral("立即支付")));
            screenshot(QStringLiteral("S10033-at-hospital"));
        }
        open(QStringLiteral("S10000"));
        advance(1);
    }
}

} // namespace
