// A clinic session whose time has passed on the sandbox clock: the schedule
// list shows it closed, and it is neither booked nor paid for. Driven
// in-process; the clock starts at 08:30 of the hospital's today.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;
using testsupport::message;
using testsupport::ok;

namespace {

class SessionTimes : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
        ASSERT_EQ(box->clock().now().time().toString(QStringLiteral("HH:mm")), QStringLiteral("08:30"));
        token = box->sessions().issueToken(3).toUtf8();   // 李四, patients 3001-3003
    }
    QVariantMap call(const QString& path, const QVariantMap& params) { return testsupport::callSigned(*box, path, params, token); }
    void moveTo(int hour, int minute) {
        const QDateTime now = box->clock().now();
        box->clock().advance(double(now.msecsTo(QDateTime(now.date(), QTime(hour, minute), now.timeZone()))) / 1000.0);
        token = box->sessions().issueToken(3).toUtf8();   // hours on, the last one has expired
    }
    // Same-day registration of a today's session, paid online.
    QVariantMap sameDay(const QString& shiftCaseId, const QString& patientId, const QString& timeSectionId) {
        return call(QStringLiteral("/order/submitorder/submitorderfordengho.json"),
                    {{QStringLiteral("payType"), 1},
                     {QStringLiteral("timeSectionId"), timeSectionId},
                     {QStringLiteral("shiftCaseId"), shiftCaseId},
                     {QStringLiteral("patientId"), patientId},
                     {QStringLiteral("visitType"), QStringLiteral("2")},
                     {QStringLiteral("requiredDatas"),
                      QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("lastVisitNo")},
                                               {QStringLiteral("value"), QStringLiteral("A1234")}}}}});
    }
    QVariantMap config(const QString& shiftCaseId) {
        return call(QStringLiteral("/order/orderconfig/getconfigfordengho.json"),
                    {{QStringLiteral("shiftCaseId"), shiftCaseId}, {QStringLiteral("patientId"), QStringLiteral("3003")}});
    }
    // Whether each of the session's time sections is offered now.
    QStringList sectionsOpen(const QString& shiftCaseId) {
        QStringList open;
        const QVariantMap reply = config(shiftCaseId);
        for (const QVariant& v : reply.value(QStringLiteral("timeSections")).toList())
            open << v.toMap().value(QStringLiteral("avaliable")).toString();
        return open;
    }
    // Status of the session as doctor 3001's schedule list shows it.
    int listedStatus(const QString& doctorId, const QString& shiftCaseId) {
        const QVariantMap reply = call(QStringLiteral("/doctor/doctorshiftcase/list.json"),
                                       {{QStringLiteral("doctorId"), doctorId}, {QStringLiteral("hospDeptId"), QString()}});
        for (const QVariant& v : reply.value(QStringLiteral("items")).toList())
            if (v.toMap().value(QStringLiteral("shiftCaseId")).toString() == shiftCaseId)
                return v.toMap().value(QStringLiteral("status")).toInt();
        return -1;
    }
    QVariantMap payParams(const QString& channel, const QString& orderNo) {
        return call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
    }

    std::unique_ptr<Sandbox> box;
    QByteArray token;
};

} // namespace

// Today's morning session 5001 (doctor 3001, 08:00-11:30 in three sections)
// and afternoon session 5031 (doctor 3009, 13:30-16:30).
TEST_F(SessionTimes, APassedSessionOrSectionIsShownClosedAndNeitherBookedNorPaid) {
    EXPECT_EQ(sectionsOpen(QStringLiteral("5001")), (QStringList{"1", "1", "0"}));
    moveTo(9, 50);
    const QVariantMap booked = sameDay(QStringLiteral("5001"), QStringLiteral("3001"), QStringLiteral("5001-2"));   // 09:00-10:00
    ASSERT_TRUE(ok(booked)) << message(booked).toStdString();
    const QString orderNo = booked.value(QStringLiteral("orderNo")).toString();
    const QVariantMap firstParams = payParams(QStringLiteral("alipay"), orderNo);
    ASSERT_TRUE(ok(firstParams)) << message(firstParams).toStdString();
    EXPECT_EQ(sectionsOpen(QStringLiteral("5001")), (QStringList{"0", "1", "0"}));
    EXPECT_EQ(listedStatus(QStringLiteral("3001"), QStringLiteral("5001")), 4);

    // 10:01: the order's section is over (the order still waits for its
    // money), the session not yet.
    moveTo(10, 1);
    for (const char* channel : {"alipay", "wxpay", "unionpay"}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(message(payParams(QString::fromLatin1(channel), orderNo)), QStringLiteral("该预约的就诊时间已过，无法支付"));
    }
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("unpaid"));
    EXPECT_EQ(sectionsOpen(QStringLiteral("5001")), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(message(sameDay(QStringLiteral("5001"), QStringLiteral("3002"), QStringLiteral("5001-1"))),
              QStringLiteral("该时段的就诊时间已过，请选择其他时段"));
    EXPECT_EQ(listedStatus(QStringLiteral("3001"), QStringLiteral("5001")), 4);

    // 13:48: the morning is over, the afternoon's sections are open.
    moveTo(13, 48);
    EXPECT_EQ(message(config(QStringLiteral("5001"))), QStringLiteral("该号源的就诊时间已过，请选择其他号源"));
    EXPECT_EQ(message(sameDay(QStringLiteral("5001"), QStringLiteral("3002"), QString())),
              QStringLiteral("该号源的就诊时间已过，请选择其他号源"));
    EXPECT_EQ(listedStatus(QStringLiteral("3001"), QStringLiteral("5001")), 0);   // "截止"
    EXPECT_EQ(listedStatus(QStringLiteral("3001"), QStringLiteral("5002")), 4);   // a later day's
    EXPECT_EQ(sectionsOpen(QStringLiteral("5031")), (QStringList{"1", "1", "0"}));

    // 14:45: the afternoon's first section is over.
    moveTo(14, 45);
    EXPECT_EQ(sectionsOpen(QStringLiteral("5031")), (QStringList{"0", "1", "0"}));
    const QVariantMap afternoon = sameDay(QStringLiteral("5031"), QStringLiteral("3002"), QStringLiteral("5031-2"));
    EXPECT_TRUE(ok(afternoon)) << message(afternoon).toStdString();
    EXPECT_EQ(listedStatus(QStringLiteral("3009"), QStringLiteral("5031")), 4);

    // 16:30: the afternoon is over as well.
    moveTo(16, 30);
    EXPECT_EQ(listedStatus(QStringLiteral("3009"), QStringLiteral("5031")), 0);
    EXPECT_EQ(message(config(QStringLiteral("5031"))), QStringLiteral("该号源的就诊时间已过，请选择其他号源"));
}
