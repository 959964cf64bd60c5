// The booking roads against the sandbox, from the selection a doctor page
// writes: the appointment confirm screen with its pickers, typed entries,
// SMS step and submission, then the page after it; the same-day confirm
// screen straight to its order. Each road reads the order back from the
// sandbox.

#include "BookingTestSupport.h"

#include "booking/OrderDetailTask.h"
#include "booking/OrderResult.h"
#include "booking/OrderSuccessInfo.h"
#include "booking/SubmitOrderVerifyCodeViewController.h"
#include "booking/SubscribeConfirmViewController.h"
#include "booking/DenghoConfirmViewController.h"
#include "booking/SubInfoView.h"

#include "kit/testing/ControlTesting.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"

namespace {

using booktest::Answer;
using booktest::run;
using session::OrderInfoManager;

class BookingRoadTest : public booktest::BookingScreenTest {
protected:
    booking::OrderResultPtr readBack(const QVariant& orderNo) {
        OrderDetailTask task;
        const Answer a = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("orderNo"), orderNo}}, done); });
        return kit::unwrap<booking::OrderResult>(a.data);
    }
    void tapRow(int row) {
        ASSERT_TRUE(kit::test::tapRow(table(), {0, row}));
        advance(1);
    }
    // Chooses row `row` on the picker on top and waits for the confirm
    // screen's reload.
    void pick(int row, int configsBefore) {
        ASSERT_TRUE(kit::test::tapRow(table(), {0, row}));
        advance(0.6);
        ASSERT_EQ(topPageId(), QStringLiteral("S10041"));
        ASSERT_TRUE(waitForAnswer(path(kConfig), configsBefore + 1));
        ASSERT_TRUE(waitForAnswer(path(kPayType), configsBefore + 1));
        advance(0.1);
    }
    booking::SubmitOrderVerifyCodeViewController* smsPage() const {
        return screenAs<booking::SubmitOrderVerifyCodeViewController>();
    }
};

TEST_F(BookingRoadTest, AppointmentPaidOnlineFromTheDoctorsSessionToThePayPage) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    EXPECT_EQ(title(), QStringLiteral("预约信息"));
    // The default patient, the first section, the preselected visit type
    // with its first option (which fills the referral number), the pay
    // option the visit type lets the patient choose.
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("就诊人: 张三"), QStringLiteral("时间段: 13:30-14:30"),
                                       QStringLiteral("初/复诊: 初诊"), QStringLiteral("支付: 在线支付"),
                                       QStringLiteral("就诊来源:本院转诊"), QStringLiteral("ZZ20260001"),
                                       QStringLiteral("[就诊卡后三位]"), QStringLiteral("[过敏史]")}));
    auto* confirm = screenAs<booking::SubscribeConfirmViewController>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->subInfoView()->valueLabel(0)->text(), QStringLiteral("产科"));
    EXPECT_EQ(confirm->subInfoView()->valueLabel(4)->text(), QStringLiteral("100.0"));
    EXPECT_EQ(confirm->subInfoView()->frame().height(), 165);
    EXPECT_FALSE(confirm->orderResult()->payChannels);   // dropped on arrival
    EXPECT_EQ(OrderInfoManager::shareManager()->selectedHospitalId, QVariant(QStringLiteral("1001")));
    screenshot(QStringLiteral("S10041-loaded"));
    confirm->scrollView()->setContentOffset(QPointF(0, 0));
    screenshot(QStringLiteral("S10041-summary"));

    // Another time section through its picker.
    tapRow(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10042"));
    EXPECT_EQ(table()->numberOfRows(0), 3);   // the one marked unavailable too
    screenshot(QStringLiteral("S10042-sections"));
    ASSERT_NO_FATAL_FAILURE(pick(1, 1));
    EXPECT_EQ(rowTexts().at(1), QStringLiteral("时间段: 14:30-15:30"));

    // A card tail that is not three digits is refused and not kept.
    auto* field = qobject_cast<ui::TextEditorCell*>(table()->cellForRow({0, 6}))->textEditor();
    ASSERT_TRUE(kit::test::typeText(field, QStringLiteral("12a")));
    confirm->view()->endEditing(true);
    EXPECT_EQ(lastError(), QStringLiteral("请填写正确的就诊卡后三位"));
    ui::MixProgressHUD::clearRecords();
    kit::test::clearText(field);
    ASSERT_TRUE(kit::test::typeText(field, QStringLiteral("123")));
    // A touch on the summary ends editing and keeps the value.
    ASSERT_TRUE(field->isEditing());
    confirm->scrollView()->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(kit::test::tapAt(confirm->subInfoView(), QPointF(250, 20)));
    EXPECT_FALSE(field->isEditing());
    ASSERT_TRUE(kit::test::typeText(field, QString()));

    // "确定" without closing the keyboard: the value is checked and kept,
    // and the SMS page asks for the code.
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10056"));
    ASSERT_TRUE(waitForAnswer(path(kCode)));
    advance(0.1);
    EXPECT_EQ(lastBody(kCode), (QVariantMap{{QStringLiteral("extend"), QStringLiteral("1001_5002")},
                                            {QStringLiteral("patientId"), qlonglong(1001)}}));
    EXPECT_EQ(smsPage()->tipLabel()->text(), QStringLiteral("已经向 138****0001 发送了短信验证码"));
    screenshot(QStringLiteral("S10056-sent"));

    // A wrong code: the sandbox's message over the SMS page, nothing booked.
    const QString code = orderCodeFor(QStringLiteral("5002"));
    ASSERT_EQ(code.size(), 6);
    ASSERT_NO_FATAL_FAILURE(submitCode(code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000")));
    ASSERT_TRUE(waitForAnswer(path(kSubmit)));
    advance(0.4);
    EXPECT_EQ(lastError(), QStringLiteral("验证码错误或已失效"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10056"));

    // The right one: the order goes out and the pay page follows.
    ASSERT_NO_FATAL_FAILURE(submitCode(code));
    ASSERT_TRUE(waitForAnswer(path(kSubmit), 2));
    advance(1);
    const QVariantMap body = lastBody(kSubmit);
    EXPECT_EQ(body.value(QStringLiteral("payType")), QVariant(qlonglong(1)));
    EXPECT_EQ(body.value(QStringLiteral("checkCode")), QVariant(QStringLiteral("***")));   // redacted in the log
    EXPECT_EQ(body.value(QStringLiteral("timeSectionId")), QVariant(QStringLiteral("5002-2")));
    EXPECT_EQ(body.value(QStringLiteral("visitType")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(body.value(QStringLiteral("requiredDatas")).toList().size(), 3);   // source, referral, card tail
    ASSERT_EQ(topPageId(), QStringLiteral("S10055"));
    EXPECT_EQ(screenAs<app::PMViewController>()->backPageId(), QStringLiteral("S10041"));
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
    ASSERT_TRUE(info);
    EXPECT_TRUE(kit::unwrap<booking::OrderResult>(topParameters().value(QStringLiteral("orderResult"))));
    const auto order = readBack(info->ID);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderStatus, QVariant(QStringLiteral("待支付")));
    EXPECT_EQ(order->action, booking::OrderActionUnpaid);
    EXPECT_EQ(order->clinicTime, QVariant(QStringLiteral("下午")));
}

TEST_F(BookingRoadTest, PayingAtTheHospitalGoesToThePlacedOrderWithHomeAsBackPage) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    tapRow(3);   // "支付: 在线支付"
    ASSERT_EQ(topPageId(), QStringLiteral("S10057"));
    EXPECT_EQ(title(), QStringLiteral("选择支付方式"));
    EXPECT_EQ(table()->indexPathForSelectedRow().row, 0);   // the current choice shows
    screenshot(QStringLiteral("S10057-options"));
    ASSERT_NO_FATAL_FAILURE(pick(1, 1));
    EXPECT_EQ(rowTexts().at(3), QStringLiteral("支付: 去医院支付"));   // kept over the reload
    type(QStringLiteral("就诊卡后三位"), QStringLiteral("456"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    EXPECT_EQ(OrderInfoManager::shareManager()->payType, QVariant(QStringLiteral("afterpay")));
    ASSERT_TRUE(waitForAnswer(path(kCode)));
    ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(QStringLiteral("5002"))));
    ASSERT_TRUE(waitForAnswer(path(kSubmit)));
    advance(1);
    EXPECT_EQ(lastBody(kSubmit).value(QStringLiteral("payType")), QVariant(qlonglong(0)));
    ASSERT_EQ(topPageId(), QStringLiteral("S10021"));
    EXPECT_EQ(screenAs<app::PMViewController>()->backPageId(), QStringLiteral("S10000"));
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->needPay);
    EXPECT_EQ(readBack(info->ID)->action, booking::OrderActionCancellable);
}

TEST_F(BookingRoadTest, TheConfirmButtonChecksBeforeTheSmsStep) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    auto* s = OrderInfoManager::shareManager();
    // A pattern-checked entry left empty stops the confirm, required or not.
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(0.1);
    EXPECT_EQ(lastError(), QStringLiteral("请填写正确的就诊卡后三位"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
    // The patient's record without a mobile: no SMS page.
    type(QStringLiteral("就诊卡后三位"), QStringLiteral("123"));
    s->selectedContact->mobile = QVariant();
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    EXPECT_EQ(lastError(), QStringLiteral("联系人不合法"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
    // Without a patient: the order builder's message.
    s->selectedContact.reset();
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(0.1);
    EXPECT_EQ(lastError(), QStringLiteral("请选择就诊人"));
    // A pay mode outside 0, 1, 2: the button does nothing.
    ui::MixProgressHUD::clearRecords();
    s->orderPayType = 3;
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    EXPECT_TRUE(lastError().isEmpty());
    EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
    EXPECT_EQ(int(requests(path(kCode)).size()), 0);
}

TEST_F(BookingRoadTest, SameDayRegistrationFromThePatientChoiceToThePlacedOrder) {
    ASSERT_TRUE(signIn());
    // What an earlier appointment left must not reach this order.
    auto* s = OrderInfoManager::shareManager();
    s->selectedHospitalId = QStringLiteral("999");
    s->orderPayType = session::OrderPayModeAtHospital;
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5001"));
    open(QStringLiteral("S10048"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5001")}});
    EXPECT_EQ(title(), QStringLiteral("挂号信息"));
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("请选择就诊人")});
    auto* confirm = screenAs<booking::DenghoConfirmViewController>();
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->tipLabel()->isHidden());

    tapRow(0);
    ASSERT_EQ(topPageId(), QStringLiteral("S30013"));
    ASSERT_TRUE(waitForAnswer(path(kPatients)));
    ASSERT_TRUE(tap(QStringLiteral("张三")));
    advance(0.6);
    ASSERT_EQ(topPageId(), QStringLiteral("S10048"));
    ASSERT_TRUE(waitForAnswer(path(kSameDayConfig)));
    advance(0.1);
    // Only the first option of the choice entry starts chosen.
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("就诊人: 张三"), QStringLiteral("支付方式: 支付宝"),
                                       QStringLiteral("时间段: 08:00-09:00"), QStringLiteral("初/复诊: 初诊"),
                                       QStringLiteral("就诊来源:本院转诊"), QStringLiteral("ZZ20260001"),
                                       QStringLiteral("[就诊卡后三位]"), QStringLiteral("[过敏史]")}));
    EXPECT_FALSE(confirm->tipLabel()->isHidden());
    EXPECT_EQ(s->selectedHospitalId, QVariant(QStringLiteral("1001")));
    screenshot(QStringLiteral("S10048-loaded"));
    confirm->scrollView()->setContentOffset(QPointF(0, 0));
    screenshot(QStringLiteral("S10048-summary"));

    // Another channel through its picker; coming back with it keeps the rows.
    tapRow(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10049"));
    EXPECT_EQ(table()->numberOfRows(0), 4);
    screenshot(QStringLiteral("S10049-channels"));
    ASSERT_TRUE(kit::test::tapRow(table(), {0, 1}));
    advance(0.6);
    ASSERT_EQ(topPageId(), QStringLiteral("S10048"));
    EXPECT_EQ(rowTexts().at(1), QStringLiteral("支付方式: 微信支付"));
    EXPECT_EQ(int(requests(path(kSameDayConfig)).size()), 1);

    type(QStringLiteral("就诊卡后三位"), QStringLiteral("789"));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(waitForAnswer(path(kSameDaySubmit)));
    advance(1);
    EXPECT_EQ(int(requests(path(kCode)).size()), 0);   // no SMS step
    const QVariantMap body = lastBody(kSameDaySubmit);
    EXPECT_EQ(body.value(QStringLiteral("hospitalId")), QVariant(QStringLiteral("1001")));
    EXPECT_EQ(body.value(QStringLiteral("payType")), QVariant(qlonglong(1)));
    EXPECT_FALSE(body.contains(QStringLiteral("checkCode")));
    int sources = 0;
    for (const QVariant& item : body.value(QStringLiteral("requiredDatas")).toList())
        if (item.toMap().value(QStringLiteral("name")) == QVariant(QStringLiteral("source"))) ++sources;
    EXPECT_EQ(sources, 1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10033"));
    EXPECT_EQ(screenAs<app::PMViewController>()->backPageId(), QStringLiteral("S10000"));
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
    ASSERT_TRUE(info);
    const auto order = readBack(info->ID);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderType, 2u);
    EXPECT_EQ(order->action, booking::OrderActionUnpaid);
}

TEST_F(BookingRoadTest, PickingThePatientAgainStartsTheChoicesOver) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    tapRow(1);
    ASSERT_NO_FATAL_FAILURE(pick(2, 1));
    EXPECT_EQ(rowTexts().at(1), QStringLiteral("时间段: 15:30-16:30"));
    // The same patient from a fresh list is another record: the section
    // goes back to the first one.
    tapRow(0);
    ASSERT_EQ(topPageId(), QStringLiteral("S30013"));
    ASSERT_TRUE(waitForAnswer(path(kPatients), 2));
    ASSERT_TRUE(tap(QStringLiteral("张三")));
    advance(0.6);
    ASSERT_TRUE(waitForAnswer(path(kPayType), 3));
    advance(0.1);
    EXPECT_EQ(rowTexts().at(1), QStringLiteral("时间段: 13:30-14:30"));
}

TEST_F(BookingRoadTest, AConfigurationWithoutHospitalIdSendsAnEmptyPartInTheCodeRequest) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    // A configuration without "hospitalId" and one visit type paid at the
    // hospital, without entries.
    const QVariantMap config{
        {QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("0")},
        {QStringLiteral("deptName"), QStringLiteral("产科")},
        {QStringLiteral("timeSections"), QVariantList{QVariantMap{{QStringLiteral("timeId"), QString()}, {QStringLiteral("timeSection"), QStringLiteral("空")}},
                                                      QVariantMap{{QStringLiteral("timeId"), QStringLiteral("5002-1")}, {QStringLiteral("timeSection"), QStringLiteral("13:30-14:30")}}}},
        {QStringLiteral("requiredConfigs"), QVariantList{QVariantMap{{QStringLiteral("visitTypeId"), QStringLiteral("3")},
                                                                     {QStringLiteral("visitTypeName"), QStringLiteral("产检建档")},
                                                                     {QStringLiteral("requireEntrys"), QVariantList()}}}}};
    fault(path(kConfig), QStringLiteral("reply"), {{QStringLiteral("once"), true}, {QStringLiteral("reply"), config}});
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    // No visit-type row (no type has entries), yet the type is chosen and
    // sent; the section row skips the section without an id.
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("就诊人: 张三"), QStringLiteral("时间段: 13:30-14:30")}));
    EXPECT_EQ(lastBody(kPayType).value(QStringLiteral("visitType")), QVariant(QStringLiteral("3")));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10056"));
    const QVariantMap params = topParameters().value(QStringLiteral("params")).toMap();
    EXPECT_EQ(params.value(QStringLiteral("extend")), QVariant(QStringLiteral("_5002")));
}

} // namespace
