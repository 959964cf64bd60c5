// How the booking screens take the ways a reply can fail, step by step: the
// configuration, the pay mode, the SMS code and the submission, each with a
// server error, a body that is no JSON object, a dropped connection and the
// session codes. A failure shows a clear message at its delay, keeps the
// form, and never books an order twice.

#include "BookingTestSupport.h"

#include "booking/DenghoConfirmViewController.h"
#include "booking/OrderSuccessInfo.h"
#include "booking/SubmitOrderVerifyCodeViewController.h"
#include "booking/SubscribeConfirmViewController.h"

#include "kit/testing/ControlTesting.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"

namespace {

using booktest::Answer;
using booktest::run;
using session::OrderInfoManager;

struct Failure {
    const char* what;
    const char* kind;
    QVariantMap more;
    const char* shown;   // the text the screen shows
};

// The same failures at every step. Each is set for several requests: the
// network stack sends a request again when its connection closes
// unanswered, and every case starts by clearing what is left.
QList<Failure> failures() {
    return {
        {"server error", "status", {{QStringLiteral("status"), 500}}, "请求失败"},
        {"cut body", "unparsable", {}, "请求失败"},
        {"array instead of an object", "reply", {{QStringLiteral("reply"), QVariantList{1, 2}}}, "请求失败"},
        {"connection dropped", "drop", {}, "请求失败"},
        {"refusal with a message", "code", {{QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("系统繁忙")}}, "系统繁忙"},
    };
}

class BookingFaultsTest : public booktest::BookingScreenTest {
protected:
    void failNext(const char* p, const Failure& f, int times = 4) {
        QVariantMap more = f.more;
        more.insert(QStringLiteral("times"), times);
        fault(path(p), QLatin1String(f.kind), more);
    }
    // Orders booked on a session of doctor 3001 since the seed (the places
    // it has lost; the seeded 5002 has 12).
    int ordersFor(const QString& shiftCaseId) {
        ScheduleListTask task;
        const Answer a = run([&](auto done) {
            task.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")}, {QStringLiteral("type"), QStringLiteral("0")}}, done);
        });
        for (const auto& s : net::DataTools::models<doctors::Schedule>(a.data))
            if (kit::stringValue(s->ID) == shiftCaseId) return 12 - kit::intValue(s->orderNum);
        return -1;
    }
    void toSmsPage() {
        chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
        ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
        ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10056"));
        ASSERT_TRUE(waitForAnswer(path(kCode)));
        advance(1.5);
        ui::MixProgressHUD::clearRecords();
    }
    // The same-day form of session 5001 for 张三, filled.
    void toSameDayForm() {
        chooseSchedule(QStringLiteral("3001"), QStringLiteral("5001"));
        open(QStringLiteral("S10048"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5001")}});
        OrderInfoManager::shareManager()->selectedContact = nullptr;
        tap(QStringLiteral("请选择就诊人"));
        advance(1);
        ASSERT_TRUE(waitForAnswer(path(kPatients)));
        ASSERT_TRUE(tap(QStringLiteral("张三")));
        advance(0.6);
        ASSERT_TRUE(waitForAnswer(path(kSameDayConfig)));
        advance(0.1);
        ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));
    }
    // The sandbox's view of an order: "state", and "places" left in its
    // session.
    QVariantMap orderState(const QString& orderNo) const {
        return sandbox().control("GET", QStringLiteral("/ctl/payment/order?orderNo=") + orderNo).json.toMap();
    }
    QString orderNoOnTop() const {
        const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
        return info ? kit::stringValue(info->ID) : QString();
    }
    // The answer the sandbox gave the last submission to `p`.
    QVariantMap lastAnswer(const char* p) const {
        const QVariantList sent = requests(path(p));
        if (sent.isEmpty()) return {};
        return kit::json::parse(sent.last().toMap().value(QStringLiteral("answer")).toString().toUtf8()).value_or(QVariant()).toMap();
    }
};

TEST_F(BookingFaultsTest, ConfigurationFailuresShowTheirTextAfterHalfASecondAndDropThePatient) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kConfig, f);
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(path(kConfig)).size());
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5002")}});
        ASSERT_TRUE(waitForAnswer(path(kConfig), before + 1));
        advance(0.2);
        EXPECT_TRUE(lastError().isEmpty()) << lastError().toStdString();   // not before its delay
        advance(0.4);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        EXPECT_FALSE(OrderInfoManager::shareManager()->selectedContact);
        EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("请选择就诊人")});
        EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
    }
    EXPECT_TRUE(requests(path(kPayType)).isEmpty());
}

TEST_F(BookingFaultsTest, PayModeFailureKeepsTheRowsWithoutThePayOption) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kPayType, f);
        ui::MixProgressHUD::clearRecords();
        open(QStringLiteral("S10000"));
        OrderInfoManager::shareManager()->orderPayType = 1;
        ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
        advance(0.6);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        const QStringList rows = rowTexts();
        EXPECT_EQ(rows.value(0), QStringLiteral("就诊人: 张三"));
        EXPECT_FALSE(rows.join(u'|').contains(QStringLiteral("支付")));
        EXPECT_EQ(OrderInfoManager::shareManager()->orderPayType, 1);   // the earlier value
    }
}

TEST_F(BookingFaultsTest, ConfirmWaitsForThePayModeAndAfterAFailedQueryAsksAgainOrRefusesWithItsText) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    // The last booking's pay mode (online) is not this one's: 初诊 lets the
    // patient choose.
    OrderInfoManager::shareManager()->orderPayType = session::OrderPayModeOnline;
    OrderInfoManager::shareManager()->clear();
    EXPECT_EQ(OrderInfoManager::shareManager()->orderPayType, session::OrderPayModeAtHospital);
    OrderInfoManager::shareManager()->orderPayType = session::OrderPayModeOnline;

    // While the pay mode is asked "确定" takes no taps.
    fault(path(kPayType), QStringLiteral("delay"), {{QStringLiteral("delayMs"), 1500}, {QStringLiteral("once"), true}});
    const int asked = int(requests(path(kPayType)).size());
    open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5002")}, {QStringLiteral("action"), QStringLiteral("0")}});
    auto* screen = screenAs<booking::SubscribeConfirmViewController>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->orderResult() != nullptr; }));
    EXPECT_TRUE(screen->btnConfirm()->isBusy());
    ASSERT_TRUE(waitForAnswer(path(kPayType), asked + 1));
    advance(0.1);
    EXPECT_FALSE(screen->btnConfirm()->isBusy());
    ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));

    // A failed query: "确定" asks again, and refuses with its text while it fails.
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kPayType, f, 8);
        OrderInfoManager::shareManager()->orderPayType = session::OrderPayModeOnline;
        open(QStringLiteral("S10000"));
        const int before = int(requests(path(kPayType)).size());
        open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5002")}, {QStringLiteral("action"), QStringLiteral("0")}});
        ASSERT_TRUE(waitForAnswer(path(kPayType), before + 1));
        advance(0.6);
        ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));
        ui::MixProgressHUD::clearRecords();
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(waitForAnswer(path(kPayType), before + 2));
        advance(0.6);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        EXPECT_EQ(topPageId(), QStringLiteral("S10041"));
        EXPECT_TRUE(requests(path(kCode)).isEmpty()) << "no order goes out with a pay mode not known";
    }
    // Answered at last: the tap goes on with this booking's pay mode.
    clearFaults();
    const int before = int(requests(path(kPayType)).size());
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(waitForAnswer(path(kPayType), before + 1));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10056"));
    EXPECT_EQ(OrderInfoManager::shareManager()->orderPayType, session::OrderPayModeOnline);   // the option's default
    EXPECT_TRUE(waitForAnswer(path(kCode)));
}

TEST_F(BookingFaultsTest, CodeRequestFailuresShowTheirTextAndTheCountdownGoesOn) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    ASSERT_NO_FATAL_FAILURE(openConfirm(QStringLiteral("5002")));
    ASSERT_TRUE(type(QStringLiteral("就诊卡后三位"), QStringLiteral("123")));
    QList<Failure> cases = failures();
    cases.append({"refusal without a message", "code", {{QStringLiteral("code"), QStringLiteral("1")}}, "发送手机验证码失败"});
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kCode, f);
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(path(kCode)).size());
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10056")) << progressHistory().join(u'|').toStdString();
        ASSERT_TRUE(waitForAnswer(path(kCode), before + 1));
        advance(0.4);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        auto* page = screenAs<booking::SubmitOrderVerifyCodeViewController>();
        EXPECT_GT(page->resendActionView()->count(), 50);
        // Back on the confirm screen once it has loaded again (leaving it
        // while it loads drops the patient).
        const int configs = int(requests(path(kConfig)).size());
        goBack();
        ASSERT_TRUE(waitForAnswer(path(kPayType), configs + 1));
        advance(0.1);
    }
}

TEST_F(BookingFaultsTest, SubmissionFailuresKeepTheSmsPageAndTheCodeBooksOnceAfterwards) {
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(toSmsPage());
    const QString code = orderCodeFor(QStringLiteral("5002"));
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kSubmit, f);
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(path(kSubmit)).size());
        ASSERT_NO_FATAL_FAILURE(submitCode(code));
        ASSERT_TRUE(waitForAnswer(path(kSubmit), before + 1));
        advance(0.2);
        EXPECT_TRUE(lastError().isEmpty()) << lastError().toStdString();
        advance(0.2);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        EXPECT_EQ(topPageId(), QStringLiteral("S10056"));
        EXPECT_TRUE(screenAs<booking::SubmitOrderVerifyCodeViewController>()->submitButton()->isEnabled());
    }
    EXPECT_EQ(ordersFor(QStringLiteral("5002")), 0);
    clearFaults();
    ASSERT_NO_FATAL_FAILURE(submitCode(code));
    ASSERT_TRUE(waitForAnswer(path(kSubmit), int(requests(path(kSubmit)).size())));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10055"));
    EXPECT_EQ(ordersFor(QStringLiteral("5002")), 1);
}

TEST_F(BookingFaultsTest, SessionCodesAtSubmissionBookNothing) {
    for (const char* code : {"-2", "-6"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(signIn());
        ASSERT_NO_FATAL_FAILURE(toSmsPage());
        fault(path(kSubmit), QStringLiteral("code"), {{QStringLiteral("once"), true}, {QStringLiteral("code"), QLatin1String(code)}});
        ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(QStringLiteral("5002"))));
        ASSERT_TRUE(waitForAnswer(path(kSubmit)));
        advance(2);
        EXPECT_EQ(topPageId(), QStringLiteral("S10017"));   // signed out, asked to sign in
        EXPECT_EQ(ordersFor(QStringLiteral("5002")), 0);
        clearFaults();
        open(QStringLiteral("S10000"));
    }
}

TEST_F(BookingFaultsTest, ASubmissionOnItsWayTakesNoSecondTap) {
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(toSmsPage());
    fault(path(kSubmit), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 400}});
    ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(QStringLiteral("5002"))));
    auto* page = screenAs<booking::SubmitOrderVerifyCodeViewController>();
    EXPECT_FALSE(page->submitButton()->isEnabled());
    // Taps while it is on its way send nothing more.
    page->commitVerificationCode();
    advance(0.05);
    page->commitVerificationCode();
    ASSERT_TRUE(waitForAnswer(path(kSubmit)));
    advance(1);
    EXPECT_EQ(requests(path(kSubmit)).size(), 1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10055"));
    EXPECT_EQ(ordersFor(QStringLiteral("5002")), 1);
}

TEST_F(BookingFaultsTest, SameDaySubmissionFailuresKeepTheFormAndOneTapAtATime) {
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(toSameDayForm());
    QList<Failure> cases = failures();
    cases.append({"refusal without a message", "code", {{QStringLiteral("code"), QStringLiteral("1")}}, "下单失败"});
    for (const Failure& f : cases) {
        SCOPED_TRACE(f.what);
        clearFaults();
        failNext(kSameDaySubmit, f);
        ui::MixProgressHUD::clearRecords();
        const int before = int(requests(path(kSameDaySubmit)).size());
        ASSERT_TRUE(tap(QStringLiteral("确定")));
        ASSERT_TRUE(waitForAnswer(path(kSameDaySubmit), before + 1));
        advance(0.4);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.shown));
        EXPECT_EQ(topPageId(), QStringLiteral("S10048"));
        EXPECT_EQ(rowTexts().value(0), QStringLiteral("就诊人: 张三"));
    }
    clearFaults();
    fault(path(kSameDaySubmit), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 400}});
    const int before = int(requests(path(kSameDaySubmit)).size());
    auto* confirm = screenAs<booking::DenghoConfirmViewController>();
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    advance(0.05);
    EXPECT_TRUE(confirm->isSubmitting());
    EXPECT_TRUE(confirm->btnConfirm()->isBusy());
    tap(QStringLiteral("确定"));   // busy: the second tap sends nothing
    ASSERT_TRUE(waitForAnswer(path(kSameDaySubmit), before + 1));
    advance(1);
    EXPECT_EQ(int(requests(path(kSameDaySubmit)).size()), before + 1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10033"));
}

// A submission the back-end booked whose answer was lost: the network stack
// sends it again, the back-end refuses that as a repeat of the patient's
// booking, and the person is taken to the order that exists as the first
// answer would have taken them.
TEST_F(BookingFaultsTest, ASubmissionBookedWhoseAnswerWasLostGoesOnToItsOrder) {
    const struct {
        const char* name;
        bool sameDay;
        const char* submit;
        QString session;
        QString page;
        int placesLeft;   // of the session's twelve and eight
    } cases[] = {
        {"appointment", false, kSubmit, QStringLiteral("5002"), QStringLiteral("S10055"), 11},
        {"same day", true, kSameDaySubmit, QStringLiteral("5001"), QStringLiteral("S10033"), 7},
    };
    ASSERT_TRUE(signIn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool sameDay = c.sameDay;
        if (sameDay) ASSERT_NO_FATAL_FAILURE(toSameDayForm());
        else ASSERT_NO_FATAL_FAILURE(toSmsPage());
        fault(path(c.submit), QStringLiteral("drop"), {{QStringLiteral("handled"), true}, {QStringLiteral("once"), true}});
        ui::MixProgressHUD::clearRecords();
        const int lists = int(requests(QStringLiteral("/order/orderinfo/list.json")).size());
        if (sameDay) ASSERT_TRUE(tap(QStringLiteral("确定")));
        else ASSERT_NO_FATAL_FAILURE(submitCode(orderCodeFor(c.session)));
        // Booked, its answer lost, sent again and refused as a repeat.
        ASSERT_TRUE(waitForAnswer(path(c.submit), 2));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/order/orderinfo/list.json"), lists + 1));
        advance(1);
        EXPECT_EQ(lastAnswer(c.submit).value(QStringLiteral("message")), QVariant(QStringLiteral("该就诊人已预约此号源，请勿重复预约")));
        EXPECT_TRUE(lastError().isEmpty()) << lastError().toStdString();
        ASSERT_EQ(topPageId(), c.page);
        // That order, and no other: the session gave up one place.
        const QVariantMap order = orderState(orderNoOnTop());
        EXPECT_EQ(order.value(QStringLiteral("state")), QVariant(QStringLiteral("unpaid")));
        EXPECT_EQ(order.value(QStringLiteral("places")).toInt(), c.placesLeft);
        const auto info = kit::unwrap<booking::OrderSuccessInfo>(topParameters().value(QStringLiteral("orderSucInfo")));
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->needPay);
        clearFaults();
        open(QStringLiteral("S10000"));
        advance(1);
    }
}

TEST_F(BookingFaultsTest, LeavingWhileTheConfigurationLoadsDropsThePatientSilently) {
    ASSERT_TRUE(signIn());
    chooseSchedule(QStringLiteral("3001"), QStringLiteral("5002"));
    fault(path(kConfig), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 800}});
    open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), QStringLiteral("5002")}});
    ASSERT_TRUE(waitUntil([&] { return !requests(path(kConfig)).isEmpty() || OrderInfoManager::shareManager()->selectedContact; }));
    goBack();
    advance(1);
    letTheNetworkRun(1000);
    advance(1);
    EXPECT_FALSE(OrderInfoManager::shareManager()->selectedContact);
    EXPECT_TRUE(lastError().isEmpty());
}

} // namespace

// A second code handed over while the first one's submission is on its way
// submits nothing, and the code page hears of it at once (it would stay
// locked otherwise).
TEST_F(BookingFaultsTest, ASecondCodeWhileASubmissionIsOnItsWayIsAnsweredAtOnce) {
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(toSmsPage());
    const auto block = kit::unwrapBlock(topParameters().value(QStringLiteral("block")));
    ASSERT_TRUE(block);
    int answered = 0;
    const QVariant done = kit::wrapBlock([&answered](const QVariantList&) {
        ++answered;
        return QVariant();
    });
    fault(path(kSubmit), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 400}});
    const QString code = orderCodeFor(QStringLiteral("5002"));
    (*block)({code, done});
    (*block)({code, done});
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(waitForAnswer(path(kSubmit)));
    advance(1);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(requests(path(kSubmit)).size(), 1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10055"));
}
