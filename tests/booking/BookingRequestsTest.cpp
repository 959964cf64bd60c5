// The order requests against the sandbox: what each hands its caller on
// success and on the ways a reply fails, and the sandbox's order rules (a submission
// takes a place from its session, a full session refuses, an order starts
// unpaid, one patient books a session once, the SMS code is single-use).

#include "BookingTestSupport.h"

#include "booking/OrderCheckCodeTask.h"
#include "booking/OrderDetailTask.h"
#include "booking/OrderResult.h"
#include "booking/OrderResultTask.h"
#include "booking/OrderSuccessInfo.h"
#include "booking/SubmitOrderTask.h"
#include "booking/SubscribeRule.h"
#include "booking/SubscribeRuleTask.h"
#include "models/Schedule.h"
#include "doctors/ScheduleListTask.h"
#include "net/DataTools.h"
#include "net/VerifyCodeTask.h"

namespace {

using booktest::Answer;
using booktest::run;

// Each helper turns one asynchronous request into a plain call: run hands the task a completion
// block and returns what that block received as an Answer. The tasks are locals, so they live just
// as long as their helper does. Signing in is left to the tests, because the rules request works
// without it.
class BookingRequestsTest : public apptest::ScreenTest {
protected:
    // Inserts code and flag after copying the data, so they replace values of the same name. A
    // test that wants another flag must set it on the map this returns.
    static QVariantMap success(const QVariantMap& data) {
        QVariantMap reply = data;
        reply.insert(QStringLiteral("code"), QStringLiteral("0"));
        reply.insert(QStringLiteral("flag"), QStringLiteral("0"));
        return reply;
    }
    // Replaces the reply to the next request on the path only. Later requests get the sandbox's
    // own answers again, so nothing has to be cleared afterwards.
    void replyOnce(const QString& path, const QVariant& reply) {
        fault(path, QStringLiteral("reply"), {{QStringLiteral("once"), true}, {QStringLiteral("reply"), reply}});
    }
    // Both variants send the same body through the same task, and sameDay only picks the method. A
    // difference in the answers therefore comes from the kind of booking asked for.
    Answer config(const QString& shiftCaseId, const QVariant& patientId = QStringLiteral("1001"), bool sameDay = false) {
        OrderResultTask task;
        const QVariantMap body{{QStringLiteral("shiftCaseId"), shiftCaseId}, {QStringLiteral("patientId"), patientId}};
        return run([&](auto done) {
            if (sameDay) task.startTaskForImmediateDenghoWithParams(body, done);
            else task.startTaskWithParams(body, done);
        });
    }
    // extend joins hospital and session, as in "1001_5002". The sandbox keeps the code under this
    // text and the patient, so a later lookup must use the same pair.
    Answer sendCode(const QString& extend, const QString& patientId = QStringLiteral("1001")) {
        net::VerifyCodeTask task;
        return run([&](auto done) {
            task.orderCheckCodeTaskWithParams(
                {{QStringLiteral("extend"), extend}, {QStringLiteral("patientId"), patientId}}, done);
        });
    }
    // An order for the session as the confirm screen sends it: first visit,
    // referral through the first option, card tail "123".
    static QVariantMap order(const QString& shiftCaseId, const QString& patientId = QStringLiteral("1001"),
                             int payType = 1) {
        // The time section's id is derived from the session's: "5002" gives "5002-1". The hospital
        // is fixed to 1001, so an order for a session elsewhere has to replace hospitalId.
        return {{QStringLiteral("payType"), payType},
                {QStringLiteral("hospitalId"), QStringLiteral("1001")},
                {QStringLiteral("shiftCaseId"), shiftCaseId},
                {QStringLiteral("patientId"), patientId},
                {QStringLiteral("timeSectionId"), shiftCaseId + QStringLiteral("-1")},
                {QStringLiteral("visitType"), QStringLiteral("1")},
                {QStringLiteral("requiredDatas"),
                 QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("source")}, {QStringLiteral("value"), QStringLiteral("1")}},
                              QVariantMap{{QStringLiteral("name"), QStringLiteral("cardTail")}, {QStringLiteral("value"), QStringLiteral("123")}}}}};
    }
    // Takes the body by value, because the code is added to it. The caller's map stays without a
    // code and can be sent again with another one.
    Answer submit(QVariantMap body, const QString& code) {
        body.insert(QStringLiteral("checkCode"), code);
        SubmitOrderTask task;
        return run([&](auto done) { task.startTaskWithParams(body, done); });
    }
    // Sends the body as it is, with no checkCode, since the same-day path asks for none.
    Answer submitSameDay(const QVariantMap& body) {
        SubmitOrderTask task;
        return run([&](auto done) { task.startTaskForImmediateDenghoWithParams(body, done); });
    }
    // Reads from the sandbox the code that the patient would get by SMS. The prefix fixes the
    // hospital to 1001, so it finds only codes that were sent with that same extend.
    QString codeFor(const QString& shiftCaseId, const QString& patientId = QStringLiteral("1001")) {
        return booktest::orderCode(sandbox(), patientId, QStringLiteral("1001_") + shiftCaseId);
    }
    // Places left in a session of doctor 3001's clinic (or another doctor's).
    int placesLeft(const QString& shiftCaseId, const QString& doctorId, int* status = nullptr) {
        // The number of places comes from the doctor's schedule list, not from the order replies,
        // so it shows what other users would see. A session that is not in the list gives -1,
        // which keeps it apart from a full one with 0. The status is written only when the session
        // is found.
        ScheduleListTask task;
        const Answer a = run([&](auto done) {
            task.startTaskWithParams({{QStringLiteral("doctorId"), doctorId}, {QStringLiteral("type"), QStringLiteral("0")}}, done);
        });
        for (const auto& s : net::DataTools::models<doctors::Schedule>(a.data))
            if (kit::stringValue(s->ID) == shiftCaseId) {
                if (status) *status = s->status;
                return kit::intValue(s->orderNum);
            }
        return -1;
    }
    // Returns null when the reply holds no order, as it does for an order of another account.
    // Check it before use unless the order is known to exist.
    booking::OrderResultPtr detail(const QVariant& orderNo) {
        OrderDetailTask task;
        const Answer a = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("orderNo"), orderNo}}, done); });
        return kit::unwrap<booking::OrderResult>(a.data);
    }
};

TEST_F(BookingRequestsTest, ConfigurationOfABookableSessionCarriesEverythingTheConfirmScreenShows) {
    ASSERT_TRUE(signIn());
    const Answer a = config(QStringLiteral("5002"));
    const auto order = kit::unwrap<booking::OrderResult>(a.data);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->deptName, QVariant(QStringLiteral("产科")));
    EXPECT_EQ(kit::longLongValue(order->clinicFee), 10000);
    EXPECT_EQ(order->hospitalId, QVariant(QStringLiteral("1001")));
    EXPECT_FALSE(kit::stringValue(order->expertName).isEmpty());
    // The lists in the record are pointers that may be null, so they are asserted before they are
    // dereferenced. The same goes for requiredConfigs, requireEntrys and payChannels below.
    ASSERT_TRUE(order->timeSections);
    EXPECT_EQ(order->timeSections->size(), 3);
    ASSERT_TRUE(order->requiredConfigs);
    ASSERT_EQ(order->requiredConfigs->size(), 3);
    const auto first = order->requiredConfigs->at(0);
    // The first visit type arrives already selected, so the confirm screen has a choice before the
    // user makes one.
    EXPECT_TRUE(first->selected);
    ASSERT_TRUE(first->requireEntrys);
    EXPECT_EQ(first->requireEntrys->at(0)->type, session::RequiredEntryTypeChoice);
    EXPECT_EQ(first->requireEntrys->at(0)->nameValues->at(0)->refEnrtyName, QVariant(QStringLiteral("referralNo")));
    ASSERT_TRUE(order->payChannels);
    EXPECT_EQ(order->payChannels->size(), 4);
}

TEST_F(BookingRequestsTest, ConfigurationRefusesSessionsThatCannotBeBookedAndOthersPatients) {
    ASSERT_TRUE(signIn());
    // Each row has its own message, so a session refused for the wrong reason fails the test too.
    // The patient in the fourth row exists, yet the answer is the same as for an unknown one.
    const struct {
        const char* shiftCaseId;
        const char* patientId;
        bool sameDay;
        const char* message;
    } cases[] = {
        {"5007", "1001", false, "该号源已约满"},        // status 3
        {"5004", "1001", false, "该号源暂不可预约"},    // not open yet
        {"9999", "1001", false, "号源不存在"},
        {"5002", "3001", false, "就诊人不存在"},        // another account's patient
        {"5002", "1001", true, "该号源不是当日号源"},   // same-day needs today's session
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shiftCaseId);
        const Answer a = config(QLatin1String(c.shiftCaseId), QLatin1String(c.patientId), c.sameDay);
        // A refusal carries no data but still hands over a result, whose message is the text for
        // the user.
        EXPECT_FALSE(a.data.isValid());
        EXPECT_NE(net::Result::codeOf(a.result), 0);
        EXPECT_EQ(a.result->message(), QString::fromUtf8(c.message));
    }
    // Session 5001 is today's. It passes on the same-day path, so the refusal of 5002 in the last
    // row was about the session and not about the path.
    EXPECT_TRUE(kit::unwrap<booking::OrderResult>(config(QStringLiteral("5001"), QStringLiteral("1001"), true).data));
}

TEST_F(BookingRequestsTest, FailedRepliesGiveNoRecordOnEveryOrderRequest) {
    ASSERT_TRUE(signIn());
    // Code 0 with flag 1 and every record key present: still no record.
    QVariantMap flagged = success({{QStringLiteral("deptName"), QStringLiteral("产科")}});
    // Set after success, which had written flag 0. The code stays 0, so only the flag marks this
    // reply as failed.
    flagged.insert(QStringLiteral("flag"), QStringLiteral("1"));
    replyOnce(OrderResultTask::path(), flagged);
    Answer a = config(QStringLiteral("5002"));
    // The caller still gets the result, and with it the reason, although the record is withheld.
    EXPECT_TRUE(a.result);
    EXPECT_FALSE(a.data.isValid());

    // A reply that is no JSON object: the client's failure and no data, on
    // each path.
    const QStringList paths{OrderResultTask::path(), SubmitOrderTask::payTypePath(), OrderDetailTask::path()};
    // The array is valid JSON, so it gets past the parser and fails only because an object was
    // expected. The three paths belong to different calls, and all must report it in the same way.
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        replyOnce(path, QVariantList{1, 2});
        if (path == OrderResultTask::path()) a = config(QStringLiteral("5002"));
        else if (path == OrderDetailTask::path()) {
            OrderDetailTask task;
            a = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("orderNo"), QStringLiteral("x")}}, done); });
        } else {
            // The pay-mode query shares its task class with the submission but has its own path
            // and start method.
            SubmitOrderTask task;
            a = run([&](auto done) { task.startTaskForPayTypeWithParams({{QStringLiteral("visitType"), QStringLiteral("1")}}, done); });
        }
        EXPECT_EQ(net::Result::codeOf(a.result), -8888);
        EXPECT_FALSE(a.data.isValid());
    }
    // Transport failures come as the client's -8888.
    fault(SubmitOrderTask::path(), QStringLiteral("status"), {{QStringLiteral("once"), true}});
    a = submit(order(QStringLiteral("5002")), QStringLiteral("000000"));
    // The code sent was made up, yet no complaint about it comes back. The failed transport hides
    // any answer the order rules would have given.
    EXPECT_EQ(net::Result::codeOf(a.result), -8888);
    EXPECT_FALSE(a.data.isValid());
}

TEST_F(BookingRequestsTest, PayModeQueryHandsBackTheWholeReplyPerVisitType) {
    ASSERT_TRUE(signIn());
    SubmitOrderTask task;
    // Pairs of visit type and expected pay mode. Type "3" gives 0, the mode that the test of
    // refused submissions relies on when it sends payType 1 with that type.
    for (const auto& [visitType, mode] : {std::pair{"1", 2}, std::pair{"2", 1}, std::pair{"3", 0}}) {
        SCOPED_TRACE(visitType);
        // Copied into an ordinary variable because C++17 does not allow a lambda to capture a
        // structured binding.
        const char* type = visitType;
        const Answer a = run([&](auto done) {
            task.startTaskForPayTypeWithParams({{QStringLiteral("visitType"), QLatin1String(type)}}, done);
        });
        ASSERT_TRUE(kit::isMap(a.data));
        // The data is the entire reply with its code still inside, not a record made from it, so
        // callers read payType out of the map themselves.
        EXPECT_EQ(a.data.toMap().value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
        EXPECT_EQ(kit::intValue(a.data.toMap().value(QStringLiteral("payType"))), mode);
    }
    replyOnce(SubmitOrderTask::payTypePath(), success({}));
    const Answer none = run([&](auto done) { task.startTaskForPayTypeWithParams({}, done); });
    // A success without payType reads as 0, just like the mode of visit type "3". The caller
    // cannot tell the two apart by the number alone.
    EXPECT_EQ(kit::intValue(none.data.toMap().value(QStringLiteral("payType"))), 0);
}

TEST_F(BookingRequestsTest, SubmissionTakesAPlaceAndStartsUnpaid) {
    ASSERT_TRUE(signIn());
    const int before = placesLeft(QStringLiteral("5002"), QStringLiteral("3001"));
    // Needed for the comparison below, which expects one place fewer. It also catches the -1 that
    // placesLeft gives for a session it did not find.
    ASSERT_GT(before, 0);
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002")).result), 0);
    const QString code = codeFor(QStringLiteral("5002"));
    // Stops here if no code was found, since the submission would then be refused for its code and
    // hide what is being tested.
    ASSERT_EQ(code.size(), 6);

    const Answer a = submit(order(QStringLiteral("5002")), code);
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(a.data);
    ASSERT_TRUE(info);
    // The body has payType 1, so there is something to pay online. The second order below has
    // payType 0 and expects the opposite.
    EXPECT_TRUE(info->needPay);
    EXPECT_EQ(placesLeft(QStringLiteral("5002"), QStringLiteral("3001")), before - 1);

    // Reads the order back by the id from the submission, so the checks cover what was stored and
    // not just what the reply said.
    const auto stored = detail(info->ID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->action, booking::OrderActionUnpaid);
    EXPECT_EQ(stored->orderStatus, QVariant(QStringLiteral("待支付")));
    // An ordinary appointment is stored as type 1. The same-day test expects 2, so the type tells
    // which path an order came through.
    EXPECT_EQ(stored->orderType, 1u);
    EXPECT_EQ(kit::longLongValue(stored->clinicFee), 10000);
    EXPECT_EQ(stored->name, QVariant(QStringLiteral("张三")));
    EXPECT_EQ(stored->visitType, QVariant(QStringLiteral("初诊")));

    // Paying at the hospital: unpaid too, but nothing to pay online. (The
    // patient's number gets one code a minute.)
    ASSERT_TRUE(sandbox().control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{QStringLiteral("advanceSeconds"), 61}}).ok());
    // A different session from the first order's, because the same patient may not book 5002 a
    // second time.
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5003")).result), 0);
    const auto later = kit::unwrap<booking::OrderSuccessInfo>(
        submit(order(QStringLiteral("5003"), QStringLiteral("1001"), 0), codeFor(QStringLiteral("5003"))).data);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->needPay);
    // The stored order differs as well: its action is not OrderActionUnpaid, although it has not
    // been paid either.
    EXPECT_EQ(detail(later->ID)->action, booking::OrderActionCancellable);
}

TEST_F(BookingRequestsTest, TheSameSubmissionTwiceBooksOnce) {
    ASSERT_TRUE(signIn());
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002")).result), 0);
    const QString code = codeFor(QStringLiteral("5002"));
    // Counted before the first submission, so that the check at the end covers all three attempts
    // together.
    const int before = placesLeft(QStringLiteral("5002"), QStringLiteral("3001"));
    ASSERT_TRUE(submit(order(QStringLiteral("5002")), code).data.isValid());
    // Sent again with the same code (a re-sent request), and again with a new
    // code: both refused, one place taken.
    Answer again = submit(order(QStringLiteral("5002")), code);
    EXPECT_FALSE(again.data.isValid());
    // The code has been used by now, yet the message speaks of the double booking. The sandbox
    // looks for an existing booking before it looks at the code, so a re-sent request gets the
    // true reason.
    EXPECT_EQ(again.result->message(), QStringLiteral("该就诊人已预约此号源，请勿重复预约"));
    // A patient gets one code a minute, so the next request has to wait until the minute is over.
    advance(61);
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002")).result), 0);
    // This code is new and valid, so only the existing booking can be the reason for the refusal.
    again = submit(order(QStringLiteral("5002")), codeFor(QStringLiteral("5002")));
    EXPECT_FALSE(again.data.isValid());
    EXPECT_EQ(placesLeft(QStringLiteral("5002"), QStringLiteral("3001")), before - 1);
}

TEST_F(BookingRequestsTest, WrongOrUsedCodesAndBadEntriesAreRefused) {
    ASSERT_TRUE(signIn());
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002")).result), 0);
    const QString code = codeFor(QStringLiteral("5002"));
    // Codes may be any six digits, including 000000. Falling back to 111111 in that case makes
    // sure the wrong code really differs from the right one.
    const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Replaces the list of entries with one that has only the source, so the required card tail is
    // absent.
    QVariantMap noCardTail = order(QStringLiteral("5002"));
    noCardTail.insert(QStringLiteral("requiredDatas"),
                      QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("source")}, {QStringLiteral("value"), QStringLiteral("2")}}});
    // Here the card tail is present but has four digits where three are asked for, so it is the
    // pattern that fails and not the presence check.
    QVariantMap badCardTail = order(QStringLiteral("5002"));
    badCardTail.insert(QStringLiteral("requiredDatas"),
                       QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("source")}, {QStringLiteral("value"), QStringLiteral("2")}},
                                    QVariantMap{{QStringLiteral("name"), QStringLiteral("cardTail")}, {QStringLiteral("value"), QStringLiteral("1234")}}});
    QVariantMap wrongPayMode = order(QStringLiteral("5002"));
    wrongPayMode.insert(QStringLiteral("visitType"), QStringLiteral("3"));   // pays at the hospital only
    wrongPayMode.remove(QStringLiteral("requiredDatas"));
    // The last three rows use the right code, so their refusals come from the entries or the pay
    // mode. These rows must also run before the good submission below, which uses that code up.
    const struct {
        const char* what;
        QVariantMap body;
        QString code;
        const char* message;
    } cases[] = {
        {"wrong code", order(QStringLiteral("5002")), wrong, "验证码错误或已失效"},
        {"no code", order(QStringLiteral("5002")), QString(), "验证码错误或已失效"},
        {"required entry missing", noCardTail, code, "请填写就诊卡后三位"},
        {"entry not matching its pattern", badCardTail, code, "请填写正确的就诊卡后三位"},
        {"pay mode the visit type does not allow", wrongPayMode, code, "支付方式有误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = submit(c.body, c.code);
        EXPECT_FALSE(a.data.isValid());
        ASSERT_TRUE(a.result);
        EXPECT_EQ(a.result->message(), QString::fromUtf8(c.message));
    }
    // None of them used the code up.
    EXPECT_TRUE(submit(order(QStringLiteral("5002")), code).data.isValid());
    // Once used, it is gone.
    EXPECT_EQ(kit::stringValue(submit(order(QStringLiteral("5002"), QStringLiteral("1002")), code).result->message()),
              QStringLiteral("验证码错误或已失效"));
}

TEST_F(BookingRequestsTest, TheLastPlaceGoesToOnePatientAndTheSessionTurnsFull) {
    ASSERT_TRUE(signIn());
    // 5044 has one place left; find its doctor through the configuration.
    const auto cfg = kit::unwrap<booking::OrderResult>(config(QStringLiteral("5044")).data);
    ASSERT_TRUE(cfg);
    // Doctor and hospital come from the configuration, so the test does not depend on where the
    // sandbox has put this session.
    const QString doctorId = kit::stringValue(cfg->expertId);
    const QString extend = kit::stringValue(cfg->hospitalId) + QStringLiteral("_5044");
    ASSERT_EQ(placesLeft(QStringLiteral("5044"), doctorId), 1);
    ASSERT_EQ(net::Result::codeOf(sendCode(extend).result), 0);
    QVariantMap body = order(QStringLiteral("5044"));
    // The order helper always writes hospital 1001, which need not be this session's, so the real
    // one replaces it.
    body.insert(QStringLiteral("hospitalId"), cfg->hospitalId);
    // Asks with the full extend instead of going through codeFor, which would put 1001 in front of
    // the session whatever its hospital.
    const QString code = booktest::orderCode(sandbox(), QStringLiteral("1001"), extend);
    ASSERT_TRUE(submit(body, code).data.isValid());
    int status = 0;
    // A full session stays in the doctor's list with 0 places. Had it dropped out, placesLeft
    // would return -1 and leave the status at its initial 0.
    EXPECT_EQ(placesLeft(QStringLiteral("5044"), doctorId, &status), 0);
    EXPECT_EQ(status, doctors::ScheduleStatusFull);

    // Another patient now finds it full, for the configuration and the submission.
    EXPECT_EQ(kit::stringValue(config(QStringLiteral("5044"), QStringLiteral("1002")).result->message()),
              QStringLiteral("该号源已约满"));
    // Only the patient changes. The code sent with this body is made up, and the answer is still
    // that the session is full, so that check comes before the one for the code.
    body.insert(QStringLiteral("patientId"), QStringLiteral("1002"));
    EXPECT_EQ(kit::stringValue(submit(body, QStringLiteral("123456")).result->message()), QStringLiteral("该号源已约满"));
}

TEST_F(BookingRequestsTest, SameDayNeedsNoCodeAndBooksOnce) {
    ASSERT_TRUE(signIn());
    // No code was requested for this session, and the body carries none.
    QVariantMap body = order(QStringLiteral("5001"));
    const int before = placesLeft(QStringLiteral("5001"), QStringLiteral("3001"));
    const auto info = kit::unwrap<booking::OrderSuccessInfo>(submitSameDay(body).data);
    ASSERT_TRUE(info);
    EXPECT_EQ(detail(info->ID)->orderType, 2u);
    EXPECT_EQ(placesLeft(QStringLiteral("5001"), QStringLiteral("3001")), before - 1);
    // The same body again is refused, so one patient books a same-day session once, even though no
    // single-use code stands in the way.
    EXPECT_FALSE(submitSameDay(body).data.isValid());
    // An appointment-only session is refused on the same-day path.
    EXPECT_EQ(kit::stringValue(submitSameDay(order(QStringLiteral("5002"))).result->message()),
              QStringLiteral("该号源不是当日号源"));
}

TEST_F(BookingRequestsTest, OrderCodeRequestsCheckThePatientAndTheSession) {
    ASSERT_TRUE(signIn());
    // Patient 3001 belongs to another account, "9" is no hospital for this session, and the third
    // extend is what unset ids look like when written out as text. None of these refusals counts
    // towards the one code a minute: the proper request straight after them succeeds.
    EXPECT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002"), QStringLiteral("3001")).result), 1);
    EXPECT_EQ(net::Result::codeOf(sendCode(QStringLiteral("9_5002")).result), 1);
    EXPECT_EQ(net::Result::codeOf(sendCode(QStringLiteral("(null)_(null)")).result), 1);
    ASSERT_EQ(net::Result::codeOf(sendCode(QStringLiteral("1001_5002")).result), 0);
    // A second one within a minute: flag 2, and the SMS task still hands the
    // reply over (it tests the code only).
    const Answer soon = sendCode(QStringLiteral("1001_5002"));
    EXPECT_EQ(net::Result::flagOf(soon.result), 2);
    EXPECT_TRUE(soon.data.isValid());
}

TEST_F(BookingRequestsTest, OrderCheckCodeTaskHandsOverWhateverCameBackAndRunsSideBySide) {
    ASSERT_TRUE(signIn());
    fault(OrderCheckCodeTask::path(), QStringLiteral("code"),
          {{QStringLiteral("once"), true}, {QStringLiteral("code"), QStringLiteral("1")}, {QStringLiteral("message"), QStringLiteral("no")}});
    OrderCheckCodeTask task;
    // The body is empty, which does not matter here because the fault decides the code of the
    // reply.
    Answer a = run([&](auto done) { task.startTaskWithParams({}, done); });
    EXPECT_EQ(net::Result::codeOf(a.result), 1);
    EXPECT_TRUE(kit::isMap(a.data));   // the raw reply, where the SMS task would give none
    net::VerifyCodeTask sms;
    // Both tasks post to the same path, so a fault set on this one's path reaches the SMS task
    // too. Given the same failing reply, that one hands over no data.
    fault(OrderCheckCodeTask::path(), QStringLiteral("code"), {{QStringLiteral("once"), true}, {QStringLiteral("code"), QStringLiteral("1")}});
    EXPECT_FALSE(run([&](auto done) { sms.orderCheckCodeTaskWithParams({}, done); }).data.isValid());

    // Held by shared pointers that the callbacks copy. If the wait below fails and the test ends
    // early, a late answer still has somewhere to write.
    auto first = std::make_shared<Answer>();
    auto second = std::make_shared<Answer>();
    const QVariantMap body{{QStringLiteral("extend"), QStringLiteral("1001_5002")}, {QStringLiteral("patientId"), QStringLiteral("1001")}};
    task.startTaskWithParams(body, [first](const net::ResultPtr& r, const QVariant&) { first->called = true; first->result = r; });
    task.startTaskWithParams(body, [second](const net::ResultPtr& r, const QVariant&) { second->called = true; second->result = r; });
    ASSERT_TRUE(waitUntil([&] { return first->called && second->called; }));
    // -9999 is the code a cancelled request reports, as the rules test below shows. Neither
    // request may have it, so a second start on the same task leaves the first one running.
    EXPECT_NE(net::Result::codeOf(first->result), -9999);
    EXPECT_NE(net::Result::codeOf(second->result), -9999);
    // Two requests with a forced code and the two sent side by side. The SMS task's request is
    // among them because it uses the same path.
    EXPECT_EQ(requests(OrderCheckCodeTask::path()).size(), 4);
}

TEST_F(BookingRequestsTest, RulesRequestGivesTheThreeRulesAndCancelsAnEarlierOne) {
    SubscribeRuleTask task;
    const Answer a = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2001")}}, done); });
    const auto rule = kit::unwrap<booking::SubscribeRule>(a.data);
    ASSERT_TRUE(rule);
    EXPECT_FALSE(kit::stringValue(rule->hospRule).isEmpty());
    EXPECT_FALSE(kit::stringValue(rule->deptRule).isEmpty());

    // Holds the next answer back for half a second, so the first request is still open when the
    // second starts. Without the delay it could finish first and leave nothing to cancel.
    fault(SubscribeRuleTask::path(), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 500}});
    auto first = std::make_shared<Answer>();
    task.startTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2001")}},
                             [first](const net::ResultPtr& r, const QVariant& d) { first->called = true; first->result = r; first->data = d; });
    const Answer second = run([&](auto done) { task.startTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2001")}}, done); });
    // The cancelled request still calls its block, with -9999 and no data. Callers can count on
    // one call for a request that was replaced and must not take it for an ordinary failure.
    ASSERT_TRUE(waitUntil([&] { return first->called; }));
    EXPECT_EQ(net::Result::codeOf(first->result), -9999);
    EXPECT_FALSE(first->data.isValid());
    EXPECT_TRUE(kit::unwrap<booking::SubscribeRule>(second.data));
}

TEST_F(BookingRequestsTest, OrdersAreReadOnlyByTheirAccount) {
    ASSERT_TRUE(signIn());
    // Shows that this login can read an order at all, so the null for the next number comes from
    // who owns that order.
    EXPECT_TRUE(detail(QStringLiteral("20261201000001")));
    EXPECT_FALSE(detail(QStringLiteral("20261201000013")));   // account 13800000003's
}

} // namespace
