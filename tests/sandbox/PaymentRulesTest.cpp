// The back-end's payment rules, driven in-process: what a provider's notice
// must say to pay an order, one payment an order, orders paid at the
// hospital, refunds, and what the providers read of a trade.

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

const QStringList kChannels = {QStringLiteral("alipay"), QStringLiteral("wxpay"), QStringLiteral("unionpay")};

HttpRequest plainRequest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {}) {
    HttpRequest r;
    r.method = method;
    r.target = pathAndQuery.toUtf8();
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    r.path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    r.rawPath = r.path.toUtf8();
    if (q >= 0) r.query = QUrlQuery(pathAndQuery.mid(q + 1));
    r.version = "HTTP/1.1";
    r.body = body;
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

class PaymentRules : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
        signInAs(3);   // 李四 (13800000003)
    }
    void signInAs(qint64 accountId) { token = box->sessions().issueToken(accountId).toUtf8(); }

    QVariantMap call(const QString& path, const QVariantMap& params) {
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        const auto v = kit::json::parse(box->handleHttps(testsupport::signedPost(path, body, token)).body);
        return v ? v->toMap() : QVariantMap();
    }
    static bool ok(const QVariantMap& reply) {
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0")
               && reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    // An unpaid order to pay online for 13800000003, of `amount` fen.
    QString makeOrder(qint64 amount) {
        const QByteArray body = QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("account"), QStringLiteral("13800000003")},
                                                                       {QStringLiteral("amount"), amount}})
                                    .toJson(QJsonDocument::Compact);
        const HttpResponse made = box->handleControl(plainRequest("POST", QStringLiteral("/ctl/payment/order"), body));
        const auto v = kit::json::parse(made.body);
        return v ? v->toMap().value(QStringLiteral("orderNo")).toString() : QString();
    }
    // The channel's pay parameters for the order, and the trade key its
    // notice carries.
    QString trade(const QString& channel, const QString& orderNo) {
        const QVariantMap reply = call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
        EXPECT_TRUE(ok(reply)) << reply.value(QStringLiteral("message")).toString().toStdString();
        if (channel == QLatin1String("alipay")) return orderNo;
        if (channel == QLatin1String("wxpay")) return reply.value(QStringLiteral("prepayId")).toString();
        return reply.value(QStringLiteral("payParam")).toString();
    }
    // A provider's notice that `amount` fen was paid for the trade, signed
    // with the wallet key as the stand-ins sign it; the back-end's answer.
    QByteArray notify(const QString& channel, const QString& tradeKey, qint64 amount) {
        QMap<QString, QString> fields;
        if (channel == QLatin1String("alipay")) {
            fields = {{QStringLiteral("out_trade_no"), tradeKey},
                      {QStringLiteral("total_fee"), QStringLiteral("%1.%2").arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0'))},
                      {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")},
                      {QStringLiteral("trade_no"), QStringLiteral("W1")}};
        } else if (channel == QLatin1String("wxpay")) {
            fields = {{QStringLiteral("prepay_id"), tradeKey},
                      {QStringLiteral("total_fee"), QString::number(amount)},
                      {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}};
        } else {
            fields = {{QStringLiteral("tn"), tradeKey},
                      {QStringLiteral("txnAmt"), QString::number(amount)},
                      {QStringLiteral("respCode"), QStringLiteral("00")}};
        }
        return box->handleHttps(plainRequest("POST", QStringLiteral("/pay/notify/") + channel, testsupport::providerNotice(fields))).body;
    }
    int payments(const QString& orderNo) {
        return box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE order_no = ?"), {orderNo}).toInt();
    }
    QVariantList refunds(const QString& orderNo) {
        return box->db().rows(QStringLiteral("SELECT channel, trade_key, amount, reason FROM refunds WHERE order_no = ? ORDER BY refund_id"),
                              {orderNo});
    }
    QVariantMap detail(const QString& orderNo) {
        return call(QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), orderNo}});
    }

    std::unique_ptr<Sandbox> box;
    QByteArray token;
};

} // namespace

TEST_F(PaymentRules, ANoticePaysOnlyTheOrdersWholeFeeAndTheSameNoticeAgainPaysNothingMore) {
    for (const QString& channel : kChannels) {
        SCOPED_TRACE(channel.toStdString());
        const QString orderNo = makeOrder(3000);
        const QString key = trade(channel, orderNo);
        for (const qint64 wrong : {qint64(1), qint64(2999), qint64(3001), qint64(300000)}) {
            EXPECT_EQ(notify(channel, key, wrong), QByteArray("fail")) << wrong;
        }
        EXPECT_EQ(payments(orderNo), 0);
        EXPECT_FALSE(detail(orderNo).value(QStringLiteral("paid")).toBool());

        EXPECT_EQ(notify(channel, key, 3000), QByteArray("success"));
        EXPECT_EQ(notify(channel, key, 3000), QByteArray("success")) << "the same payment told twice";
        EXPECT_EQ(payments(orderNo), 1);
        EXPECT_TRUE(refunds(orderNo).isEmpty());
        const QVariantMap order = detail(orderNo);
        EXPECT_TRUE(order.value(QStringLiteral("paid")).toBool());
        EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已支付"));
    }
}

TEST_F(PaymentRules, OneOrderTakesOnePaymentAndASecondChannelsPaymentIsRefusedAndRecordedToRefundOnce) {
    const QString orderNo = makeOrder(3000);
    QMap<QString, QString> keys;
    for (const QString& channel : kChannels) keys.insert(channel, trade(channel, orderNo));   // all three handed out

    EXPECT_EQ(notify(QStringLiteral("wxpay"), keys.value(QStringLiteral("wxpay")), 3000), QByteArray("success"));
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(notify(QStringLiteral("alipay"), keys.value(QStringLiteral("alipay")), 3000), QByteArray("fail"));
        EXPECT_EQ(notify(QStringLiteral("unionpay"), keys.value(QStringLiteral("unionpay")), 3000), QByteArray("fail"));
    }
    EXPECT_EQ(payments(orderNo), 1);
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT paid_channel FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("wxpay"));
    const QVariantList back = refunds(orderNo);
    ASSERT_EQ(back.size(), 2) << "one row each, however often told";
    for (const QVariant& row : back) {
        EXPECT_EQ(row.toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("duplicate"));
        EXPECT_EQ(row.toMap().value(QStringLiteral("amount")).toLongLong(), 3000);
    }
    EXPECT_EQ(back.at(0).toMap().value(QStringLiteral("channel")).toString(), QStringLiteral("alipay"));
    EXPECT_EQ(back.at(1).toMap().value(QStringLiteral("trade_key")).toString(), keys.value(QStringLiteral("unionpay")));

    // Once paid, no channel hands out parameters for it.
    for (const QString& channel : kChannels) {
        const QVariantMap refused = call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
        EXPECT_EQ(refused.value(QStringLiteral("message")).toString(), QStringLiteral("订单已支付")) << channel.toStdString();
    }
}

TEST_F(PaymentRules, ANoticeForAnOrderNoLongerItsAccountsOrNoLongerWaitingPaysNothing) {
    // The order went to another account after its trade was handed out.
    const QString moved = makeOrder(3000);
    const QString movedKey = trade(QStringLiteral("alipay"), moved);
    box->db().exec(QStringLiteral("UPDATE orders SET account_id = 1 WHERE order_no = ?"), {moved});
    EXPECT_EQ(notify(QStringLiteral("alipay"), movedKey, 3000), QByteArray("fail"));
    EXPECT_EQ(payments(moved), 0);

    // Cancelled while the cashier was open.
    const QString cancelled = makeOrder(3000);
    const QString cancelledKey = trade(QStringLiteral("unionpay"), cancelled);
    ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), cancelled}})));
    EXPECT_EQ(notify(QStringLiteral("unionpay"), cancelledKey, 3000), QByteArray("fail"));
    EXPECT_EQ(payments(cancelled), 0);
    const QVariantList back = refunds(cancelled);
    ASSERT_EQ(back.size(), 1) << "the money the provider took goes back";
    EXPECT_EQ(back.first().toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("unpayable"));

    // A trade the back-end never handed out.
    EXPECT_EQ(notify(QStringLiteral("wxpay"), QStringLiteral("wx0000"), 3000), QByteArray("fail"));
}

TEST_F(PaymentRules, AnOrderPaidAtTheHospitalGetsNoPayParametersAndIsNeverMarkedPaidOnline) {
    signInAs(1);
    const QString orderNo = QStringLiteral("20261201000003");   // seeded: pay at the hospital, unpaid, cancellable
    QVariantMap order = detail(orderNo);
    EXPECT_EQ(order.value(QStringLiteral("action")).toInt(), 2);
    EXPECT_FALSE(order.value(QStringLiteral("paid")).toBool()) << "action 2 does not mean paid";
    for (const QString& channel : kChannels) {
        SCOPED_TRACE(channel.toStdString());
        const QVariantMap refused = call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
        EXPECT_FALSE(ok(refused));
        EXPECT_EQ(refused.value(QStringLiteral("message")).toString(), QStringLiteral("该订单为到院支付，无需在线支付"));
        EXPECT_FALSE(refused.contains(QStringLiteral("payParam")));
    }
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM pay_attempts WHERE order_no = ?"), {orderNo}).toInt(), 0);
    // A trade for it all the same (handed out before the rule, say) pays nothing.
    const qint64 fee = order.value(QStringLiteral("clinicFee")).toLongLong();
    box->db().exec(QStringLiteral("INSERT INTO pay_attempts (trade_key, order_no, channel, account_id, amount)"
                                  " VALUES (?, ?, 'alipay', 1, ?)"),
                   {orderNo, orderNo, fee});
    EXPECT_EQ(notify(QStringLiteral("alipay"), orderNo, fee), QByteArray("fail"));
    EXPECT_EQ(payments(orderNo), 0);
    EXPECT_EQ(refunds(orderNo).size(), 1);
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("unpaid"));
}

TEST_F(PaymentRules, CancellingAPaidOrderRecordsItsRefundAndTheOrderShowsIt) {
    const QString paid = makeOrder(4500);
    ASSERT_EQ(notify(QStringLiteral("alipay"), trade(QStringLiteral("alipay"), paid), 4500), QByteArray("success"));
    const QString unpaid = makeOrder(4500);
    for (const QString& orderNo : {paid, unpaid})
        ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), orderNo}})));

    const QVariantList back = refunds(paid);
    ASSERT_EQ(back.size(), 1);
    const QVariantMap refund = back.first().toMap();
    EXPECT_EQ(refund.value(QStringLiteral("reason")).toString(), QStringLiteral("cancelled"));
    EXPECT_EQ(refund.value(QStringLiteral("amount")).toLongLong(), 4500);
    EXPECT_EQ(refund.value(QStringLiteral("channel")).toString(), QStringLiteral("alipay"));
    EXPECT_EQ(refund.value(QStringLiteral("trade_key")).toString(), paid);
    const QVariantMap order = detail(paid);
    EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已取消（退款中）"));
    EXPECT_FALSE(order.value(QStringLiteral("paid")).toBool());

    EXPECT_TRUE(refunds(unpaid).isEmpty());
    EXPECT_EQ(detail(unpaid).value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已取消"));

    // A seeded paid order gives back what it was paid, through its trade.
    signInAs(1);
    ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), QStringLiteral("20261201000007")}})));
    const QVariantList seeded = refunds(QStringLiteral("20261201000007"));
    ASSERT_EQ(seeded.size(), 1);
    EXPECT_EQ(seeded.first().toMap().value(QStringLiteral("trade_key")).toString(), QStringLiteral("T202612010007"));
    EXPECT_EQ(seeded.first().toMap().value(QStringLiteral("amount")).toLongLong(), 10000);
}

TEST_F(PaymentRules, TheProvidersReadTheTradesTheBackEndHandedThemAndNothingElse) {
    const QString orderNo = makeOrder(1234);
    const struct {
        QString channel;
        QString key;
        QVariantMap expected;
    } cases[] = {
        {QStringLiteral("wxpay"), trade(QStringLiteral("wxpay"), orderNo),
         {{QStringLiteral("amount"), 1234}, {QStringLiteral("partnerId"), QStringLiteral("1900000109")}}},
        {QStringLiteral("unionpay"), trade(QStringLiteral("unionpay"), orderNo),
         {{QStringLiteral("amount"), 1234}, {QStringLiteral("mode"), QStringLiteral("00")}}},
        {QStringLiteral("alipay"), trade(QStringLiteral("alipay"), orderNo), {{QStringLiteral("amount"), 1234}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel.toStdString());
        const HttpResponse known = box->handleHttps(
            plainRequest("GET", QStringLiteral("/pay/provider/trade?channel=%1&key=%2").arg(c.channel, c.key)));
        EXPECT_EQ(known.status, 200);
        EXPECT_EQ(kit::json::parse(known.body).value_or(QVariant()).toMap(), c.expected);
        const HttpResponse otherChannel = box->handleHttps(
            plainRequest("GET", QStringLiteral("/pay/provider/trade?channel=%1&key=%2")
                                    .arg(c.channel == QLatin1String("wxpay") ? QStringLiteral("unionpay") : QStringLiteral("wxpay"), c.key)));
        EXPECT_EQ(otherChannel.status, 404);
    }
}
