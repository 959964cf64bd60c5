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
using testsupport::ok;

namespace {

// These names go straight into request paths ("/pay/alipay/getpayparam.json",
// "/pay/notify/alipay") and into the SQL expectations, so they must match the back-end's spelling.
// trade() and notify() branch on alipay and wxpay and treat any other name as unionpay, so a
// fourth entry here needs its own branch in both.
const QStringList kChannels = {QStringLiteral("alipay"), QStringLiteral("wxpay"), QStringLiteral("unionpay")};

// Builds a request for handleControl() and handleHttps() without a socket, so the parts a parser
// would fill are set by hand. "/pay/provider/trade?channel=wxpay&key=K" keeps its query in target,
// while path and rawPath stop before the "?". It carries neither token nor signature; signed
// requests go through call().
HttpRequest plainRequest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {}) {
    HttpRequest r;
    r.method = method;
    r.target = pathAndQuery.toUtf8();
    // Without a "?" indexOf gives -1: the whole string is the path and the query stays empty.
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    r.path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    r.rawPath = r.path.toUtf8();
    if (q >= 0) r.query = QUrlQuery(pathAndQuery.mid(q + 1));
    r.version = "HTTP/1.1";
    r.body = body;
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

// Each test gets a new fixture, and with it a back-end and database of its own. The usual course
// is makeOrder(), then trade() while the order can still be paid, then notify() as the provider.
// The outcome is read twice over: through the signed detail request, as a client sees it, and from
// the tables, where extra rows would show.
class PaymentRules : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A fatal failure in SetUp keeps the test body from running, so neither signInAs() nor a
        // test touches a null box.
        ASSERT_TRUE(box) << error.toStdString();
        // Account 3 holds the mobile number that makeOrder() puts on its orders, so the requests
        // that follow act for the orders' own account.
        signInAs(3);   // 李四 (13800000003)
    }
    // Changes whom later call()s speak for. The id is kept so that advanceSandboxHours() can issue
    // a new token for the same account. makeOrder() does not follow it: its orders stay with
    // 13800000003.
    void signInAs(qint64 accountId) {
        account = accountId;
        token = box->sessions().issueToken(accountId).toUtf8();
    }

    QVariantMap call(const QString& path, const QVariantMap& params) { return testsupport::callSigned(*box, path, params, token); }
    // An unpaid order to pay online for 13800000003, of `amount` fen.
    QString makeOrder(qint64 amount) {
        const QByteArray body = QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("account"), QStringLiteral("13800000003")},
                                                                       {QStringLiteral("amount"), amount}})
                                    .toJson(QJsonDocument::Compact);
        // Goes to the control handler, with no account token. An answer that is not JSON, or has
        // no orderNo, gives an empty string instead of a failure here, so a refusal shows in the
        // checks that follow.
        const HttpResponse made = box->handleControl(plainRequest("POST", QStringLiteral("/ctl/payment/order"), body));
        const auto v = kit::json::parse(made.body);
        return v ? v->toMap().value(QStringLiteral("orderNo")).toString() : QString();
    }
    // The channel's pay parameters for the order, and the trade key its
    // notice carries.
    QString trade(const QString& channel, const QString& orderNo) {
        const QVariantMap reply = call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // message tells why the back-end refused.
        EXPECT_TRUE(ok(reply)) << reply.value(QStringLiteral("message")).toString().toStdString();
        // The key a notice carries differs by channel. For alipay it is the order number itself,
        // yet the request above is still needed, since it is what hands the trade out. For wxpay
        // it is prepayId, and for unionpay the whole payParam.
        if (channel == QLatin1String("alipay")) return orderNo;
        if (channel == QLatin1String("wxpay")) return reply.value(QStringLiteral("prepayId")).toString();
        return reply.value(QStringLiteral("payParam")).toString();
    }
    // A provider's notice that `amount` fen was paid for the trade, signed
    // with the wallet key as the stand-ins sign it; the back-end's answer.
    // `providerTrade`: the provider's own number of the payment (empty: a
    // new one; "-": none at all).
    QByteArray notify(const QString& channel, const QString& tradeKey, qint64 amount, QString providerTrade = {}) {
        // Numbers made up here run P1, P2 and so on, so two calls without a number are two
        // separate payments. To tell the same payment twice, a test must pass the number itself. A
        // blank such as " " is not empty and is sent as it is.
        if (providerTrade.isEmpty()) providerTrade = QStringLiteral("P%1").arg(++m_providerTrades);
        QMap<QString, QString> fields;
        if (channel == QLatin1String("alipay")) {
            // Alipay's amount is in yuan with two decimals: 2999 fen becomes "29.99", 3001 becomes
            // "30.01" and 1 becomes "0.01". The padding to two digits matters, as 3001 would
            // otherwise read "30.1". The other two channels send the fen as a whole number.
            fields = {{QStringLiteral("out_trade_no"), tradeKey},
                      {QStringLiteral("total_fee"), QStringLiteral("%1.%2").arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0'))},
                      {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")},
                      {QStringLiteral("trade_no"), providerTrade}};
        } else if (channel == QLatin1String("wxpay")) {
            fields = {{QStringLiteral("prepay_id"), tradeKey},
                      {QStringLiteral("total_fee"), QString::number(amount)},
                      {QStringLiteral("result_code"), QStringLiteral("SUCCESS")},
                      {QStringLiteral("transaction_id"), providerTrade}};
        } else {
            fields = {{QStringLiteral("tn"), tradeKey},
                      {QStringLiteral("txnAmt"), QString::number(amount)},
                      {QStringLiteral("respCode"), QStringLiteral("00")},
                      {QStringLiteral("queryId"), providerTrade}};
        }
        // Takes the number out before providerNotice() gets the fields, so the notice is built and
        // signed without it instead of being spoiled afterwards. Removing all three names is
        // harmless, since remove() ignores a key that is not there.
        if (providerTrade == QLatin1String("-")) {
            fields.remove(QStringLiteral("trade_no"));
            fields.remove(QStringLiteral("transaction_id"));
            fields.remove(QStringLiteral("queryId"));
        }
        return box->handleHttps(plainRequest("POST", QStringLiteral("/pay/notify/") + channel, testsupport::providerNotice(fields))).body;
    }
    // Counts rows in the table because the paid flag of detail() cannot tell one payment from two.
    int payments(const QString& orderNo) {
        return box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE order_no = ?"), {orderNo}).toInt();
    }
    // Sorted by refund_id because the tests check rows by position, in the order in which the
    // notices were told.
    QVariantList refunds(const QString& orderNo) {
        return box->db().rows(QStringLiteral("SELECT channel, trade_key, provider_trade, amount, reason FROM refunds"
                                             " WHERE order_no = ? ORDER BY refund_id"),
                              {orderNo});
    }
    // Same order as refunds(), so one comparison checks number, reasons and order together.
    QStringList refundReasons(const QString& orderNo) {
        QStringList out;
        for (const QVariant& row : refunds(orderNo)) out << row.toMap().value(QStringLiteral("reason")).toString();
        return out;
    }
    // Asked anew on each call, so it follows the sandbox clock. The text joins the order's own
    // state with that of its refunds, as in "已支付（退款中）".
    QString status(const QString& orderNo) { return detail(orderNo).value(QStringLiteral("orderStatus")).toString(); }
    void advanceSandboxHours(int hours) {
        const QByteArray body = QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("advanceSeconds"), hours * 3600}})
                                    .toJson(QJsonDocument::Compact);
        // The step is relative, so steps add up: 1, 23 and 1 hours make 25. ASSERT leaves only
        // this helper when the clock request fails; the calling test runs on.
        ASSERT_EQ(box->handleControl(plainRequest("POST", QStringLiteral("/ctl/clock"), body)).status, 200);
        signInAs(account);   // a token left unused that long has expired
    }
    QVariantMap detail(const QString& orderNo) {
        return call(QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), orderNo}});
    }

    std::unique_ptr<Sandbox> box;
    // Issued for `account` and replaced together with it by signInAs().
    QByteArray token;
    qint64 account = 0;
    int m_providerTrades = 0;
};

} // namespace

// Each channel gets a fresh order of 3000 fen, is told of four wrong amounts and then of the right
// one. The wrong ones come first so that the test also shows they leave the order open to be paid.
TEST_F(PaymentRules, ANoticePaysOnlyTheOrdersWholeFeeAnotherAmountGoesBackAndTheSameTradeAgainChangesNothing) {
    for (const QString& channel : kChannels) {
        SCOPED_TRACE(channel.toStdString());
        const QString orderNo = makeOrder(3000);
        const QString key = trade(channel, orderNo);
        // What the provider took of another amount is taken to refund, once
        // however often it is told.
        const qint64 wrongs[] = {1, 2999, 3001, 300000};
        // The amounts are the smallest possible, one fen under, one fen over, and a hundred times
        // the fee, which is what mixing up yuan and fen would give: alipay's notice then says
        // "3000.00" instead of "30.00".
        for (const qint64 wrong : wrongs) {
            // The numbers come back for each channel, "wrong-1" for three different orders, and
            // each order must still get its own four rows. A provider's number alone therefore
            // does not identify a payment across channels and orders.
            const QString providerTrade = QStringLiteral("wrong-%1").arg(wrong);
            // "success" means that the notice was taken in, not that the order is paid: a wrong
            // amount is answered this way and recorded to refund.
            EXPECT_EQ(notify(channel, key, wrong, providerTrade), QByteArray("success")) << wrong;
            EXPECT_EQ(notify(channel, key, wrong, providerTrade), QByteArray("success")) << wrong;
        }
        EXPECT_EQ(payments(orderNo), 0);
        EXPECT_FALSE(detail(orderNo).value(QStringLiteral("paid")).toBool());
        const QVariantList back = refunds(orderNo);
        // Eight notices, four rows. ASSERT because the loop below reads rows 0 to 3.
        ASSERT_EQ(back.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(back.at(i).toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("amount"));
            EXPECT_EQ(back.at(i).toMap().value(QStringLiteral("amount")).toLongLong(), wrongs[i]);
        }
        EXPECT_EQ(status(orderNo), QStringLiteral("待支付（退款中）"));

        // A refund under way does not close the order; the full fee still pays it.
        EXPECT_EQ(notify(channel, key, 3000, QStringLiteral("right")), QByteArray("success"));
        EXPECT_EQ(notify(channel, key, 3000, QStringLiteral("right")), QByteArray("success")) << "the same payment told twice";
        EXPECT_EQ(payments(orderNo), 1);
        // Still the four wrong amounts: neither the right payment nor its repeat is recorded to
        // refund.
        EXPECT_EQ(refunds(orderNo).size(), 4);
        const QVariantMap order = detail(orderNo);
        EXPECT_TRUE(order.value(QStringLiteral("paid")).toBool());
        EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已支付（退款中）"));
    }
    // A notice without the provider's own number names no payment; nor does
    // a blank one.
    const QString orderNo = makeOrder(3000);
    // Trade and amount are right in all nine notices, so the number is the one thing that can make
    // them fail. trade() is asked again in each pass, which works because a failed notice leaves
    // the order unpaid; a paid order would get no parameters.
    for (const QString& channel : kChannels)
        for (const QString& none : {QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("   ")})
            EXPECT_EQ(notify(channel, trade(channel, orderNo), 3000, none), QByteArray("fail"))
                << channel.toStdString() << " '" << none.toStdString() << "'";
    // Unlike a wrong amount, a notice without a number leaves nothing behind, neither a payment
    // nor a refund.
    EXPECT_EQ(payments(orderNo), 0);
    EXPECT_TRUE(refunds(orderNo).isEmpty());
}

// One order is paid through all three channels. The first notice pays it; each later payment with
// a new provider number adds one refund row, and a repeated number adds none.
TEST_F(PaymentRules, OneOrderTakesOnePaymentAndEveryOtherPaymentIsRecordedToRefundOnce) {
    const QString orderNo = makeOrder(3000);
    QMap<QString, QString> keys;
    // Must come before the first notice, because a paid order gets no more parameters, as the end
    // of this test checks.
    for (const QString& channel : kChannels) keys.insert(channel, trade(channel, orderNo));   // all three handed out

    EXPECT_EQ(notify(QStringLiteral("wxpay"), keys.value(QStringLiteral("wxpay")), 3000, QStringLiteral("wx-1")), QByteArray("success"));
    // The second round tells the same two numbers again, so four notices must leave two rows.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(notify(QStringLiteral("alipay"), keys.value(QStringLiteral("alipay")), 3000, QStringLiteral("ali-1")), QByteArray("success"));
        EXPECT_EQ(notify(QStringLiteral("unionpay"), keys.value(QStringLiteral("unionpay")), 3000, QStringLiteral("up-1")),
                  QByteArray("success"));
    }
    EXPECT_EQ(payments(orderNo), 1);
    // Later payments through other channels must not overwrite the channel that paid.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT paid_channel FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("wxpay"));
    const QVariantList back = refunds(orderNo);
    ASSERT_EQ(back.size(), 2) << "one row each, however often told";
    for (const QVariant& row : back) {
        EXPECT_EQ(row.toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("duplicate"));
        EXPECT_EQ(row.toMap().value(QStringLiteral("amount")).toLongLong(), 3000);
    }
    // alipay was told before unionpay in the first round, so its row comes first.
    EXPECT_EQ(back.at(0).toMap().value(QStringLiteral("channel")).toString(), QStringLiteral("alipay"));
    EXPECT_EQ(back.at(1).toMap().value(QStringLiteral("trade_key")).toString(), keys.value(QStringLiteral("unionpay")));
    EXPECT_EQ(status(orderNo), QStringLiteral("已支付（退款中）"));

    // The same channel and merchant trade paid again is another payment:
    // keyed by the provider's number, not the order's.
    EXPECT_EQ(notify(QStringLiteral("wxpay"), keys.value(QStringLiteral("wxpay")), 3000, QStringLiteral("wx-2")), QByteArray("success"));
    EXPECT_EQ(notify(QStringLiteral("alipay"), keys.value(QStringLiteral("alipay")), 3000, QStringLiteral("ali-2")), QByteArray("success"));
    EXPECT_EQ(payments(orderNo), 1);
    // The rows are now ali-1, up-1, wx-2 and ali-2. wx-2 counts as a duplicate although it came by
    // the very channel and trade that paid the order, because its number is new.
    ASSERT_EQ(refundReasons(orderNo), (QStringList{"duplicate", "duplicate", "duplicate", "duplicate"}));
    EXPECT_EQ(refunds(orderNo).at(3).toMap().value(QStringLiteral("provider_trade")).toString(), QStringLiteral("ali-2"));

    // A day later on the sandbox clock the money is back.
    advanceSandboxHours(24);
    // The four refunds were recorded before the clock moved, so one step of 24 hours completes
    // them together. The order itself stays paid, since what went back was the extra money.
    EXPECT_EQ(status(orderNo), QStringLiteral("已支付（已退款）"));

    // Once paid, no channel hands out parameters for it.
    for (const QString& channel : kChannels) {
        // Uses call() directly, because trade() would report the refusal as a failure.
        const QVariantMap refused = call(QStringLiteral("/pay/%1/getpayparam.json").arg(channel), {{QStringLiteral("orderNo"), orderNo}});
        EXPECT_EQ(refused.value(QStringLiteral("message")).toString(), QStringLiteral("订单已支付")) << channel.toStdString();
    }
}

// Three orders become unpayable after their trade was handed out: one moves to another account,
// one is cancelled, one lapses. The first notice is refused with "fail" and the other two are
// taken in and recorded to refund.
TEST_F(PaymentRules, ANoticeForAnOrderNoLongerItsAccountsOrNoLongerWaitingPaysNothingAndWhatWasTakenGoesBack) {
    // The order went to another account after its trade was handed out.
    const QString moved = makeOrder(3000);
    const QString movedKey = trade(QStringLiteral("alipay"), moved);
    // Changed in the table itself. The trade still belongs to the account it was handed to, so the
    // order and its trade now disagree about the holder, while key and amount remain right.
    box->db().exec(QStringLiteral("UPDATE orders SET account_id = 1 WHERE order_no = ?"), {moved});
    EXPECT_EQ(notify(QStringLiteral("alipay"), movedKey, 3000), QByteArray("fail"));
    EXPECT_EQ(payments(moved), 0);

    // Cancelled while the cashier was open.
    const QString cancelled = makeOrder(3000);
    const QString cancelledKey = trade(QStringLiteral("unionpay"), cancelled);
    // The trade was taken first, so the key is a known one when the notice arrives, and the
    // cancelled state alone decides the outcome.
    ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), cancelled}})));
    EXPECT_EQ(notify(QStringLiteral("unionpay"), cancelledKey, 3000), QByteArray("success")) << "taken, to give back";
    EXPECT_EQ(payments(cancelled), 0);
    const QVariantList back = refunds(cancelled);
    ASSERT_EQ(back.size(), 1) << "the money the provider took goes back";
    EXPECT_EQ(back.first().toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("unpayable"));
    EXPECT_EQ(status(cancelled), QStringLiteral("已取消（退款中）"));

    // Paid after it lapsed: the lapsed order shows the refund, then its end.
    const QString lapsed = makeOrder(3000);
    const QString lapsedKey = trade(QStringLiteral("wxpay"), lapsed);
    // One hour is enough for an unpaid order to lapse, so the trade had to be taken before this
    // step.
    advanceSandboxHours(1);
    EXPECT_EQ(status(lapsed), QStringLiteral("已过期"));
    EXPECT_EQ(notify(QStringLiteral("wxpay"), lapsedKey, 3000), QByteArray("success"));
    EXPECT_EQ(refundReasons(lapsed), QStringList{"unpayable"});
    EXPECT_EQ(status(lapsed), QStringLiteral("已过期（退款中）"));
    // The refund runs from the notice, not from the making of the order. The notice came at hour
    // 1, so 23 hours later the refund is still under way, and the next hour completes its 24.
    advanceSandboxHours(23);
    EXPECT_EQ(status(lapsed), QStringLiteral("已过期（退款中）"));
    advanceSandboxHours(1);
    EXPECT_EQ(status(lapsed), QStringLiteral("已过期（已退款）"));

    // A trade the back-end never handed out.
    EXPECT_EQ(notify(QStringLiteral("wxpay"), QStringLiteral("wx0000"), 3000), QByteArray("fail"));
}

// Checks both ends of the rule: no channel hands out parameters for such an order, and a trade put
// into the table by hand still cannot mark it paid.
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
    // The refusals must leave no trade behind, or a later notice would find one to match.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM pay_attempts WHERE order_no = ?"), {orderNo}).toInt(), 0);
    // A trade for it all the same (handed out before the rule, say) pays nothing.
    const qint64 fee = order.value(QStringLiteral("clinicFee")).toLongLong();
    // Written by hand because the back-end refuses to hand this trade out. For alipay the trade
    // key is the order number, hence orderNo twice. Account and full fee are right too, so the
    // notice can be turned down for nothing but the kind of order.
    box->db().exec(QStringLiteral("INSERT INTO pay_attempts (trade_key, order_no, channel, account_id, amount)"
                                  " VALUES (?, ?, 'alipay', 1, ?)"),
                   {orderNo, orderNo, fee});
    EXPECT_EQ(notify(QStringLiteral("alipay"), orderNo, fee), QByteArray("success")) << "taken, to give back";
    EXPECT_EQ(payments(orderNo), 0);
    EXPECT_EQ(refunds(orderNo).size(), 1);
    // The refund is recorded beside the order and does not change its state, which stays "unpaid".
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString(),
              QStringLiteral("unpaid"));
}

// Cancels a paid and an unpaid order of the same fee in the same way, so any difference between
// them comes from the payment. Notices told after the cancel then show that the order remembers
// which payment it had.
TEST_F(PaymentRules, CancellingAPaidOrderRecordsItsRefundAndTheOrderShowsIt) {
    const QString paid = makeOrder(4500);
    ASSERT_EQ(notify(QStringLiteral("alipay"), trade(QStringLiteral("alipay"), paid), 4500, QStringLiteral("W45")), QByteArray("success"));
    const QString unpaid = makeOrder(4500);
    for (const QString& orderNo : {paid, unpaid})
        ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), orderNo}})));

    const QVariantList back = refunds(paid);
    ASSERT_EQ(back.size(), 1);
    const QVariantMap refund = back.first().toMap();
    EXPECT_EQ(refund.value(QStringLiteral("reason")).toString(), QStringLiteral("cancelled"));
    EXPECT_EQ(refund.value(QStringLiteral("amount")).toLongLong(), 4500);
    EXPECT_EQ(refund.value(QStringLiteral("channel")).toString(), QStringLiteral("alipay"));
    // The refund names the trade that paid, and alipay's trade key is the order number.
    EXPECT_EQ(refund.value(QStringLiteral("trade_key")).toString(), paid);
    EXPECT_EQ(refund.value(QStringLiteral("provider_trade")).toString(), QStringLiteral("W45"));
    // The same payment told again after the cancel changes nothing.
    EXPECT_EQ(notify(QStringLiteral("alipay"), paid, 4500, QStringLiteral("W45")), QByteArray("success"));
    // W45 is still known as the payment already dealt with. Were it taken for a new one, the same
    // money would be refunded twice.
    EXPECT_EQ(refunds(paid).size(), 1);
    // A new payment after the cancel is one the order can no longer take,
    // not a second payment of a paid order.
    EXPECT_EQ(notify(QStringLiteral("alipay"), paid, 4500, QStringLiteral("W46")), QByteArray("success"));
    // The reason follows the order's state when the notice comes: W46 finds a cancelled order, so
    // it is "unpayable" and not "duplicate".
    EXPECT_EQ(refundReasons(paid), (QStringList{"cancelled", "unpayable"}));
    const QVariantMap order = detail(paid);
    EXPECT_EQ(order.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已取消（退款中）"));
    EXPECT_FALSE(order.value(QStringLiteral("paid")).toBool());

    // Nothing was taken for this order, so there is no refund row, and its status has no refund
    // part.
    EXPECT_TRUE(refunds(unpaid).isEmpty());
    EXPECT_EQ(detail(unpaid).value(QStringLiteral("orderStatus")).toString(), QStringLiteral("已取消"));

    // A seeded paid order gives back what it was paid, through its trade.
    signInAs(1);
    // The seeded order belongs to account 1, hence the change of account before the cancel.
    ASSERT_TRUE(ok(call(QStringLiteral("/order/cancelorder/cancel.json"), {{QStringLiteral("orderNo"), QStringLiteral("20261201000007")}})));
    const QVariantList seeded = refunds(QStringLiteral("20261201000007"));
    ASSERT_EQ(seeded.size(), 1);
    // Unlike the alipay order above, the trade key here differs from the order number, so the
    // refund must take it from the payment's record and not from the order.
    EXPECT_EQ(seeded.first().toMap().value(QStringLiteral("trade_key")).toString(), QStringLiteral("T202612010007"));
    EXPECT_EQ(seeded.first().toMap().value(QStringLiteral("amount")).toLongLong(), 10000);
}

TEST_F(PaymentRules, TheProvidersReadTheTradesTheBackEndHandedThemAndNothingElse) {
    const QString orderNo = makeOrder(1234);
    // The trade() calls run while the array is being filled, so the order has a trade with each
    // channel before the first one is read.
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
        // Compares the whole map, so an extra field, such as the order number, would fail the test
        // as surely as a wrong amount. An answer that does not parse becomes an empty map and
        // fails too.
        EXPECT_EQ(kit::json::parse(known.body).value_or(QVariant()).toMap(), c.expected);
        // Asks for a key that exists, but under another channel: wxpay's key as unionpay, the
        // other two as wxpay. The 404 shows that a key counts only together with its channel.
        const HttpResponse otherChannel = box->handleHttps(
            plainRequest("GET", QStringLiteral("/pay/provider/trade?channel=%1&key=%2")
                                    .arg(c.channel == QLatin1String("wxpay") ? QStringLiteral("unionpay") : QStringLiteral("wxpay"), c.key)));
        EXPECT_EQ(otherChannel.status, 404);
    }
}
