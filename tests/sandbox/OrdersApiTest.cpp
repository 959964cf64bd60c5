// The back-end's order rules, driven in-process.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// Exercises the order rules by handing signed requests to box->handleHttps and checking both the
// replies and the rows they leave in the database. SetUp picks one bookable session and keeps its
// ids for the helpers; sendCode obtains an order code for it, submit books with that code, and the
// order number in the reply leads to detail, walletParams and walletNotice. The order of steps
// matters, since codes, places and order states carry over from one request to the next within a
// test. Time passes by advancing box->clock(), so a lapse of minutes needs no waiting.
class OrdersApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A fatal failure here ends SetUp and keeps the test body from running, so the helpers can
        // use box without checking it for null.
        ASSERT_TRUE(box) << error.toStdString();
        token = box->sessions().issueToken(3).toUtf8();   // 李四, patients 3001-3003
        // The hospital id is reached from the schedule through its department and that
        // department's campus. Sessions of today are left out by day_offset > 0, and the ordering
        // makes the pick repeatable.
        const QVariantMap session = box->db().row(
            QStringLiteral("SELECT s.shift_case_id, c.hospital_id FROM schedules s JOIN departments p ON p.dept_id = s.dept_id"
                           " JOIN campuses c ON c.hospital_flag = p.campus"
                           " WHERE s.status = 4 AND s.order_num > 0 AND s.day_offset > 0 ORDER BY s.shift_case_id"));
        // With no such session the ids would stay empty and every later request would fail far
        // from the cause.
        ASSERT_FALSE(session.isEmpty());
        shiftCaseId = session.value(QStringLiteral("shift_case_id")).toString();
        hospitalId = session.value(QStringLiteral("hospital_id")).toString();
        // Joined as hospital, underscore, session: "7" and "S12" would give "7_S12". The request
        // for a code and the lookup of the sent message must use this same text.
        extend = hospitalId + QLatin1Char('_') + shiftCaseId;
    }

    // The body is serialised once, because the signature has to cover the very bytes that are
    // sent. The token is read at call time, so a test changes account by assigning the member. A
    // reply that does not parse becomes an empty map, which ok() refuses.
    QVariantMap call(const QString& path, const QVariantMap& params) {
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        const auto v = kit::json::parse(box->handleHttps(testsupport::signedPost(path, body, token)).body);
        return v ? v->toMap() : QVariantMap();
    }
    // Both fields must be zero. Comparing as text lets a number 0 and the string "0" pass alike,
    // while a missing field gives an empty string and fails.
    static bool ok(const QVariantMap& reply) {
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0") &&
               reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    // Has a code sent for patient 3001 and this session; answers it.
    QString sendCode() {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning QString cannot do. The failure is recorded and the lookup still runs.
        EXPECT_TRUE(ok(call(QStringLiteral("/order/ordermsg/getcheckcode.json"),
                            {{QStringLiteral("extend"), extend}, {QStringLiteral("patientId"), QStringLiteral("3001")}})));
        return box->sms().last(QStringLiteral("patient:3001"), extend);
    }
    // Patient and session are those sendCode() asks for, so in these tests the code, the time
    // section and the places left decide the outcome.
    QVariantMap submit(const QString& code, const QString& timeSectionId = QString()) {
        return call(QStringLiteral("/order/submitorder/submit.json"),
                    {{QStringLiteral("payType"), 1},
                     {QStringLiteral("timeSectionId"), timeSectionId},
                     {QStringLiteral("hospitalId"), hospitalId},
                     {QStringLiteral("shiftCaseId"), shiftCaseId},
                     {QStringLiteral("patientId"), QStringLiteral("3001")},
                     {QStringLiteral("visitType"), QStringLiteral("2")},
                     {QStringLiteral("requiredDatas"),
                      QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("lastVisitNo")},
                                               {QStringLiteral("value"), QStringLiteral("A1234")}}}},
                     {QStringLiteral("checkCode"), code}});
    }
    // The wallet's notice that `orderNo` was paid, signed with the wallet key;
    // the body the back-end answers.
    QByteArray walletNotice(const QString& orderNo) {
        // The order's whole fee, so that only its state decides.
        const qint64 fen = box->db().scalar(QStringLiteral("SELECT amount FROM orders WHERE order_no = ?"), {orderNo}).toLongLong();
        // The fee is written in yuan from an amount in fen. 3005 gives "30.05"; without padding
        // the second part to two digits it would read "30.5", which is another sum.
        const QMap<QString, QString> fields{{QStringLiteral("out_trade_no"), orderNo},
                                      {QStringLiteral("total_fee"), QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'))},
                                      {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")},
                                      {QStringLiteral("trade_no"), QStringLiteral("W1")}};
        // Built by hand instead of with signedPost, because a notice comes from the payment
        // provider and carries no account token. The raw body is returned since the expected
        // answer is the bare word "success", not JSON.
        HttpRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/pay/notify/alipay");
        r.rawPath = r.path.toUtf8();
        r.target = r.rawPath;
        r.version = "HTTP/1.1";
        r.body = testsupport::providerNotice(fields);
        r.headers = {{"Content-Type", "application/json"}};
        return box->handleHttps(r).body;
    }
    QVariantMap detail(const QString& orderNo) {
        return call(QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), orderNo}});
    }
    QVariantMap walletParams(const QString& orderNo) {
        return call(QStringLiteral("/pay/alipay/getpayparam.json"), {{QStringLiteral("orderNo"), orderNo}});
    }
    // Reads the table itself, past the request handling, so it shows what the requests made so far
    // have left there.
    int placesLeft() {
        return box->db().scalar(QStringLiteral("SELECT order_num FROM schedules WHERE shift_case_id = ?"), {shiftCaseId}).toInt();
    }
    // Takes the next number, wrapping at a million: "000041" gives "000042" and "999999" gives
    // "000000". The result differs from the code but keeps its six digits, so a refusal is about
    // the value and not the shape.
    static QString wrongFor(const QString& code) {
        return QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QLatin1Char('0'));
    }

    std::unique_ptr<Sandbox> box;
    QByteArray token;
    QString shiftCaseId, hospitalId, extend;
};

} // namespace

TEST_F(OrdersApi, FiveWrongOrderCodesUseTheCodeUpAndANewCodeCountsAfresh) {
    const QString first = sendCode();
    // wrongFor() works on six-digit codes; an empty one would turn into 0 and make the rest
    // meaningless.
    ASSERT_EQ(first.size(), 6);
    // The same wrong code is sent each time, so repeating one guess counts as much as trying
    // different ones.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(submit(wrongFor(first)).value(QStringLiteral("message")).toString(), QStringLiteral("验证码错误或已失效"));
    // The fifth miss has a message of its own, asking for a new code, which tells this limit apart
    // from an ordinary mismatch.
    EXPECT_EQ(submit(wrongFor(first)).value(QStringLiteral("message")).toString(),
              QStringLiteral("验证码错误次数过多，请重新获取验证码"));
    EXPECT_FALSE(ok(submit(first))) << "the right code no longer books after the fifth wrong one";

    box->clock().advance(61);
    const QString second = sendCode();
    ASSERT_EQ(second.size(), 6);
    // Four more misses make nine over both codes. A count carried over from the first code would
    // already be past five, so the booking below works only if it restarted.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(ok(submit(wrongFor(second))));
    const QVariantMap booked = submit(second);
    EXPECT_TRUE(ok(booked)) << booked.value(QStringLiteral("message")).toString().toStdString();
    EXPECT_FALSE(booked.value(QStringLiteral("orderNo")).toString().isEmpty());
}

// A single code serves all four cases: a refusal over the time section must not use it up. The
// accepted section stands last, so the refusals are tried before any booking exists.
TEST_F(OrdersApi, OnlyAnOpenTimeSectionOfTheSessionCanBeBooked) {
    const QString code = sendCode();
    const struct {
        QString timeSectionId;
        const char* message;   // null: booked
    } cases[] = {
        {shiftCaseId + QStringLiteral("-3"), "该时段已约满，请选择其他时段"},   // listed, but not available
        {shiftCaseId + QStringLiteral("-9"), "就诊时段有误"},
        {QStringLiteral("other-1"), "就诊时段有误"},
        {shiftCaseId + QStringLiteral("-2"), nullptr},
    };
    for (const auto& c : cases) {
        // Names the section in a failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.timeSectionId.toStdString());
        const QVariantMap reply = submit(code, c.timeSectionId);
        if (c.message) EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
        else EXPECT_TRUE(ok(reply)) << reply.value(QStringLiteral("message")).toString().toStdString();
    }
}

TEST_F(OrdersApi, AnOrderUnpaidFifteenMinutesAfterItWasMadeLapsesGivesItsPlaceBackAndCanNoLongerBePaid) {
    // Taken before the booking, as the later checks compare against it: 5 places would go to 4
    // while the order waits and back to 5 when it lapses.
    const int placesBefore = placesLeft();
    const QVariantMap booked = submit(sendCode());
    ASSERT_TRUE(ok(booked)) << booked.value(QStringLiteral("message")).toString().toStdString();
    const QString orderNo = booked.value(QStringLiteral("orderNo")).toString();
    ASSERT_TRUE(ok(walletParams(orderNo)));   // the wallet holds the trade from now on

    // A second before the 15 minutes: still waiting for its money.
    box->clock().advance(15 * 60 - 1);
    // 899 seconds after the booking. The order still holds its place and payment parameters can
    // still be fetched; fetching them now does not restart the 15 minutes, as the next step shows.
    QVariantMap order = detail(orderNo);
    EXPECT_EQ(order.value(QStringLiteral("action")).toInt(), 1);
    EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("待支付"));
    EXPECT_EQ(placesLeft(), placesBefore - 1);
    EXPECT_TRUE(ok(walletParams(orderNo)));

    // At 15 minutes it lapses, once.
    box->clock().advance(1);
    // 899 + 1 = 900 seconds: the limit itself already counts as lapsed. The detail request comes
    // before the count of places, so the back-end has dealt with the order by the time the table
    // is read.
    order = detail(orderNo);
    EXPECT_EQ(order.value(QStringLiteral("action")).toInt(), 3);
    EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已过期"));
    EXPECT_EQ(placesLeft(), placesBefore);
    // Looks at the lapsed order a second time. If each look returned the place, a session that had
    // 5 before the booking would now show 6.
    detail(orderNo);
    EXPECT_EQ(placesLeft(), placesBefore) << "the place goes back once";

    // Paying it is refused on both sides.
    for (const char* path : {"/pay/alipay/getpayparam.json", "/pay/wxpay/getpayparam.json", "/pay/unionpay/getpayparam.json"}) {
        // The refusal must not depend on the channel, including the two this order was never
        // handed to.
        SCOPED_TRACE(path);
        const QVariantMap refused = call(QString::fromLatin1(path), {{QStringLiteral("orderNo"), orderNo}});
        EXPECT_FALSE(ok(refused));
        EXPECT_EQ(refused.value(QStringLiteral("message")).toString(), QStringLiteral("订单已过期"));
    }
    // A payment made all the same is taken only to be given back.
    EXPECT_EQ(walletNotice(orderNo), QByteArray("success"));
    // "success" only tells the wallet that its notice was taken, not that the order is paid. The
    // three queries tell these apart: the state stays lapsed, no payment is booked, and a refund
    // is recorded with its reason.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("lapsed"));
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE order_no = ?"), {orderNo}).toInt(), 0);
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT reason FROM refunds WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("unpayable"));
    EXPECT_EQ(detail(orderNo).value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已过期（退款中）"));

    // The patient may book the same session again.
    const QVariantMap again = submit(sendCode());
    // Neither the lapsed order nor its pending refund blocks a new booking by the same patient. It
    // goes through with a newly sent code, as the first one was spent on the first order.
    EXPECT_TRUE(ok(again)) << again.value(QStringLiteral("message")).toString().toStdString();
}

TEST_F(OrdersApi, SeededUnpaidOrdersAreFreshAtStartAndOnlyThoseToPayOnlineLapse) {
    // The seeded orders below are read as account 1, and call() signs with whatever token is set,
    // so this replaces the one from SetUp.
    token = box->sessions().issueToken(1).toUtf8();
    // Action 1 is an order waiting for online payment and 3 a lapsed one, as in the test above.
    // The rows that start at 2 must come through unchanged.
    const struct {
        const char* orderNo;
        int actionAtStart;
        int actionLater;   // 16 minutes on
    } cases[] = {
        {"20261201000001", 1, 3},   // to pay online
        {"20261201000012", 1, 3},
        {"20261201000003", 2, 2},   // paid at the hospital on the day: nothing lapses
        {"20261201000002", 2, 2},   // paid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderNo);
        EXPECT_EQ(detail(QString::fromLatin1(c.orderNo)).value(QStringLiteral("action")).toInt(), c.actionAtStart);
    }
    EXPECT_TRUE(ok(walletParams(QStringLiteral("20261201000001"))));
    // 960 seconds, one minute past the limit. Every order was looked up before this, so a change
    // of action can only come from the time that passed.
    box->clock().advance(16 * 60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderNo);
        EXPECT_EQ(detail(QString::fromLatin1(c.orderNo)).value(QStringLiteral("action")).toInt(), c.actionLater);
    }
}
