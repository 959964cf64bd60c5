// Payment and the orders afterwards: the channels offered, each channel's
// pay parameters, the notices the payment providers send when a payment went
// through, the account's order list (paged) and cancelling an order, which
// gives its place back to the clinic session.
//
// The pay parameters are what a provider would hand the back-end for an
// order: the wallet's order string (holding out_trade_no="<order number>"
// and the fee, signed with the back-end's key as the wallet's merchant), the
// messaging platform's prepay id with the request the app hands that
// platform (signed the same way), the bank-card transaction number. Each is
// kept with its order, its account and its amount in pay_attempts, so a
// provider's notice maps back to the order; the providers' own record of a
// trade (its amount, the merchant, the mode) is what
// "/pay/provider/trade" answers them.
//
// A notice is a JSON object of text fields with "sign_type" "RSA" and
// "sign": the RSA-SHA1 signature of the other fields, sorted and written
// "key=value" joined by "&", made with the provider's key (the wallet key of
// the certificates folder). Every notice names the provider's own trade
// number (the wallet's "trade_no", the messaging platform's
// "transaction_id", the bank card's "queryId"): one payment the provider
// took, whichever merchant trade it was for. A notice whose signature holds
// for a trade the back-end handed out, of an order still its attempt's
// account's, is taken ("success"): it pays its order when the order is to be
// paid online, still waits for its money (neither cancelled nor lapsed after
// its 15 minutes) and the amount paid is its fee; otherwise the money the
// provider took is recorded to be refunded (a second payment of a paid
// order, a payment of an order no longer waiting for it, another amount).
// The same provider trade told again is answered "success" and changes
// nothing. Anything else is answered "fail" and changes nothing; the
// providers tell a notice again until it is taken. The check, the payment or
// refund row and the order's update are one transaction. Cancelling a paid
// order records its refund. A refund is done a day after it was recorded, on
// the sandbox clock.
#include "sandbox/api/SessionTimes.h"

#include "sandbox/Area.h"
#include "sandbox/ApiRoutes.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/RsaSha1.h"
#include "kit/foundation/Value.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QUrl>

namespace sandbox {

namespace {

QString randomDigits(int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return out;
}

QString randomHex(int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += QString::number(QRandomGenerator::global()->bounded(16), 16);
    return out;
}

bool isPaid(Database& db, const QString& orderNo) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE order_no = ?"), {orderNo}).toInt() > 0;
}

constexpr int kOnline = 1;   // orders.pay_mode of an order paid in the app

QVariantMap orderOf(ApiContext& c, const QString& orderNo) {
    return c.db.row(QStringLiteral("SELECT * FROM orders WHERE order_no = ? AND account_id = ?"), {orderNo, c.accountId});
}

// How long a refund takes, on the sandbox clock: "退款中" until then,
// "已退款" after.
constexpr qint64 kRefundTakesMs = 24LL * 3600 * 1000;

// Money a provider took that goes back: the payment of an order cancelled
// after it ('cancelled'), a second payment for an order already paid
// ('duplicate'), a payment for an order that could not take it any more
// ('unpayable'), a payment of another amount than the fee ('amount'). One
// row per provider trade.
bool recordRefund(Database& db, const QString& orderNo, const QString& channel, const QString& tradeKey,
                  const QString& providerTrade, qint64 amount, const QString& reason, qint64 nowMs) {
    return db.exec(QStringLiteral("INSERT OR IGNORE INTO refunds (order_no, channel, trade_key, provider_trade, amount, reason,"
                                  " created_time, done_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {orderNo, channel, tradeKey, providerTrade, amount, reason, nowMs, nowMs + kRefundTakesMs});
}

bool verifySignature(const QByteArray& text, const QString& signatureBase64, const QString& publicKeyFile) {
    QFile file(publicKeyFile);
    return file.open(QIODevice::ReadOnly) && kit::rsaSha1Verify(text, signatureBase64, QString::fromLatin1(file.readAll()));
}

// Checks before any channel's parameters: an order of the caller's that
// still waits for its payment.
std::optional<ApiReply> refusePayment(ApiContext& c) {
    const QString orderNo = c.text(QStringLiteral("orderNo"));
    if (orderNo.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单号不能为空"));
    const QVariantMap order = orderOf(c, orderNo);
    if (order.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单不存在"));
    // An order to be paid at the hospital is never paid here.
    if (order.value(QStringLiteral("pay_mode")).toInt() != kOnline)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("该订单为到院支付，无需在线支付"));
    const QString state = order.value(QStringLiteral("state")).toString();
    if (isPaid(c.db, orderNo) || state == QLatin1String("paid"))
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已支付"));
    if (state == QLatin1String("lapsed")) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已过期"));
    if (state != QLatin1String("unpaid")) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已取消"));
    // Nothing is paid for a visit whose time has passed.
    const QVariantMap session = c.db.row(QStringLiteral("SELECT day_offset, apm FROM schedules WHERE shift_case_id = ?"),
                                         {order.value(QStringLiteral("shift_case_id"))});
    if (!session.isEmpty()) {
        const int day = session.value(QStringLiteral("day_offset")).toInt();
        const QString section = order.value(QStringLiteral("time_section")).toString();
        if (sessionIsOver(c.sandbox.clock(), day, session.value(QStringLiteral("apm")).toString())
            || (!section.isEmpty() && sectionIsOver(c.sandbox.clock(), day, section)))
            return ApiReply::error(QStringLiteral("1"), QStringLiteral("该预约的就诊时间已过，无法支付"));
    }
    return std::nullopt;
}

// The trade as the back-end handed it to a provider: whose order, and what
// the provider is to take for it.
void recordAttempt(ApiContext& c, const QString& channel, const QString& tradeKey) {
    const QString orderNo = c.text(QStringLiteral("orderNo"));
    c.db.exec(QStringLiteral("INSERT OR REPLACE INTO pay_attempts (trade_key, order_no, channel, account_id, amount)"
                             " VALUES (?, ?, ?, ?, ?)"),
              {tradeKey, orderNo, channel, c.accountId, orderOf(c, orderNo).value(QStringLiteral("amount")).toLongLong()});
}

QString merchantKeyFile(Sandbox& sandbox) { return sandbox.options().certsDir + QStringLiteral("/backend_private.pem"); }

constexpr const char* kMessagingPartner = "1900000109";

ApiReply payChannels(ApiContext&) {
    QVariantList items;
    for (const char* key : {"alipay", "wxpay", "unionpay"})
        items << QVariantMap{{QStringLiteral("payChannel"), QString::fromLatin1(key)}};
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply alipayParams(ApiContext& c) {
    if (auto refused = refusePayment(c)) return *refused;
    const QString orderNo = c.text(QStringLiteral("orderNo"));
    const qint64 fee = orderOf(c, orderNo).value(QStringLiteral("amount")).toLongLong();
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(c.sandbox.httpsPort());
    const QString content =
        QStringLiteral("partner=\"2088000000000001\"&seller_id=\"pay@hospital.test\"&out_trade_no=\"%1\"&subject=\"挂号费\""
                       "&body=\"预约挂号\"&total_fee=\"%2\"&notify_url=\"%3/pay/notify/alipay\"&service=\"mobile.securitypay.pay\""
                       "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"15m\"")
            .arg(orderNo, QString::number(double(fee) / 100, 'f', 2), base);
    const QString sign = kit::rsaSha1Sign(content.toUtf8(), merchantKeyFile(c.sandbox));
    recordAttempt(c, QStringLiteral("alipay"), orderNo);
    return ApiReply::ok({{QStringLiteral("payParam"),
                          content + QStringLiteral("&sign=\"") + QString::fromLatin1(QUrl::toPercentEncoding(sign))
                              + QStringLiteral("\"&sign_type=\"RSA\"")}});
}

// The request the app hands the messaging platform, signed as the merchant:
// "nonceStr", "package", "partnerId", "prepayId" and "timeStamp", sorted and
// written "key=value" joined by "&", RSA-SHA1 with the back-end's key; the
// signature goes out as "payParam".
ApiReply wxpayParams(ApiContext& c) {
    if (auto refused = refusePayment(c)) return *refused;
    const QString prepayId = QStringLiteral("wx") + randomHex(28);
    recordAttempt(c, QStringLiteral("wxpay"), prepayId);
    const QMap<QString, QString> request{
        {QStringLiteral("nonceStr"), randomHex(32)},
        {QStringLiteral("package"), QStringLiteral("Sign=WXPay")},
        {QStringLiteral("partnerId"), QString::fromLatin1(kMessagingPartner)},
        {QStringLiteral("prepayId"), prepayId},
        {QStringLiteral("timeStamp"), QString::number(c.sandbox.clock().now().toSecsSinceEpoch())},
    };
    QByteArray text;
    for (auto it = request.cbegin(); it != request.cend(); ++it)
        text += (text.isEmpty() ? "" : "&") + it.key().toUtf8() + '=' + it.value().toUtf8();
    return ApiReply::ok({{QStringLiteral("partnerId"), request.value(QStringLiteral("partnerId"))},
                         {QStringLiteral("prepayId"), prepayId},
                         {QStringLiteral("packageValue"), request.value(QStringLiteral("package"))},
                         {QStringLiteral("nonceStr"), request.value(QStringLiteral("nonceStr"))},
                         {QStringLiteral("timeStamp"), request.value(QStringLiteral("timeStamp"))},
                         {QStringLiteral("payParam"), kit::rsaSha1Sign(text, merchantKeyFile(c.sandbox))}});
}

ApiReply unionpayParams(ApiContext& c) {
    if (auto refused = refusePayment(c)) return *refused;
    const QString tn = randomDigits(21);
    recordAttempt(c, QStringLiteral("unionpay"), tn);
    return ApiReply::ok({{QStringLiteral("payParam"), tn}});
}

// The amount a notice says was paid, in fen; -1 when it says none that
// reads as one. `yuan`: the field is in yuan with up to two decimals.
qint64 noticedAmount(const QString& text, bool yuan) {
    static const QRegularExpression fen(QStringLiteral("^\\d{1,12}$"));
    static const QRegularExpression decimal(QStringLiteral("^(\\d{1,10})(?:\\.(\\d{1,2}))?$"));
    if (!yuan) return fen.match(text).hasMatch() ? text.toLongLong() : -1;
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch()) return -1;
    return m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
}

// How one channel's notice says what it is about.
struct NoticeFields {
    QString channel;
    QString trade;          // the field carrying the trade key
    QString providerTrade;  // the field carrying the provider's own trade number
    QString success;        // the field that says it was paid, and its value
    QString successValue;
    QString amount;         // the field carrying the amount paid
    bool amountInYuan;
};

// A provider's notice: "success" when it paid its order or had paid it
// already, "fail" for anything else.
HttpResponse notice(const HttpRequest& request, Sandbox& sandbox, const NoticeFields& f) {
    const auto fail = [](const QString&) { return HttpResponse::bytes("fail", "text/plain", 400); };
    const auto body = kit::json::parse(request.body);
    if (!body || !kit::isMap(*body)) return fail(QStringLiteral("not a JSON object"));
    QMap<QString, QString> fields;
    const QVariantMap map = body->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!kit::isText(it.value())) return fail(QStringLiteral("fields are texts"));
        fields.insert(it.key(), it.value().toString());
    }
    QByteArray signedText;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("sign") || it.key() == QLatin1String("sign_type")) continue;
        if (!signedText.isEmpty()) signedText += '&';
        signedText += it.key().toUtf8() + '=' + it.value().toUtf8();
    }
    if (fields.value(QStringLiteral("sign_type")) != QLatin1String("RSA")
        || !verifySignature(signedText, fields.value(QStringLiteral("sign")),
                            sandbox.options().certsDir + QStringLiteral("/wallet_public.b64")))
        return fail(QStringLiteral("signature"));
    if (fields.value(f.success) != f.successValue) return fail(QStringLiteral("not paid"));
    const qint64 amount = noticedAmount(fields.value(f.amount), f.amountInYuan);
    if (amount < 0) return fail(QStringLiteral("no amount"));
    const QString tradeKey = fields.value(f.trade);
    const QString providerTrade = fields.value(f.providerTrade);
    // A blank number is no number.
    if (providerTrade.trimmed().isEmpty()) return fail(QStringLiteral("no provider trade"));

    Database& db = sandbox.db();
    const qint64 nowMs = sandbox.clock().nowMs();
    bool accepted = false;
    // The check, the payment or refund row and the order's update go
    // together: no notice sees the order between another's check and its
    // payment.
    const bool done = db.transaction([&] {
        const QVariantMap attempt = db.row(QStringLiteral("SELECT order_no, account_id FROM pay_attempts"
                                                          " WHERE trade_key = ? AND channel = ?"),
                                           {tradeKey, f.channel});
        if (attempt.isEmpty()) return true;   // unknown trade
        const QString orderNo = attempt.value(QStringLiteral("order_no")).toString();
        const QVariantMap order = db.row(QStringLiteral("SELECT account_id, pay_mode, state, amount FROM orders WHERE order_no = ?"),
                                         {orderNo});
        if (order.isEmpty() || order.value(QStringLiteral("account_id")) != attempt.value(QStringLiteral("account_id")))
            return true;
        // The same payment told again changes nothing.
        const QVariantList known{f.channel, providerTrade};
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM paid_orders WHERE channel = ? AND provider_trade = ?"), known).toInt() > 0
            || db.scalar(QStringLiteral("SELECT COUNT(*) FROM refunds WHERE channel = ? AND provider_trade = ?"), known).toInt() > 0) {
            accepted = true;
            return true;
        }
        const auto refund = [&](const QString& reason) {
            accepted = recordRefund(db, orderNo, f.channel, tradeKey, providerTrade, amount, reason, nowMs);
            return accepted;
        };
        // Another payment for an order paid (and not cancelled since) is
        // money to give back.
        const QString state = order.value(QStringLiteral("state")).toString();
        if (isPaid(db, orderNo) && state != QLatin1String("cancelled")) return refund(QStringLiteral("duplicate"));
        // Only an order still waiting for its money online can take it: for
        // one paid at the hospital, cancelled or lapsed the payment is
        // refused and its money is to go back.
        if (order.value(QStringLiteral("pay_mode")).toInt() != kOnline || state != QLatin1String("unpaid"))
            return refund(QStringLiteral("unpayable"));
        // Not this order's fee: not a payment of it, and what was taken goes back.
        if (amount != order.value(QStringLiteral("amount")).toLongLong()) return refund(QStringLiteral("amount"));
        accepted = db.exec(QStringLiteral("INSERT INTO paid_orders (order_no, channel, trade_key, provider_trade, amount, paid_at)"
                                          " VALUES (?, ?, ?, ?, ?, ?)"),
                           {orderNo, f.channel, tradeKey, providerTrade, amount, sandbox.clock().now().toString(Qt::ISODate)})
                   && db.exec(QStringLiteral("UPDATE orders SET state = 'paid', action = 2, trade_no = ?, paid_channel = ?,"
                                             " paid_time = ? WHERE order_no = ? AND state = 'unpaid'"),
                              {tradeKey, f.channel, nowMs, orderNo});
        return accepted;
    });
    if (!done || !accepted) return fail(QStringLiteral("refused"));
    return HttpResponse::bytes("success", "text/plain");
}

// What a provider holds of a trade the back-end handed it: the amount to
// take, the merchant and, for the bank card, the mode it was issued for.
// The stand-ins ask it before they show their cashier.
HttpResponse providerTrade(const HttpRequest& request, Sandbox& sandbox) {
    const QString channel = request.queryValue(QStringLiteral("channel"));
    const QVariantMap attempt = sandbox.db().row(QStringLiteral("SELECT amount FROM pay_attempts WHERE trade_key = ? AND channel = ?"),
                                                 {request.queryValue(QStringLiteral("key")), channel});
    if (attempt.isEmpty()) return HttpResponse::error(404, QStringLiteral("no such trade"));
    QVariantMap trade{{QStringLiteral("amount"), attempt.value(QStringLiteral("amount")).toLongLong()}};
    if (channel == QLatin1String("wxpay")) trade.insert(QStringLiteral("partnerId"), QString::fromLatin1(kMessagingPartner));
    if (channel == QLatin1String("unionpay")) trade.insert(QStringLiteral("mode"), QStringLiteral("00"));
    return HttpResponse::json(trade);
}

// An order as its detail shows it (the orders area's detail path answers
// for the caller).
QVariantMap orderRecord(ApiContext& c, const QString& orderNo) {
    const ApiRoute* detail = c.sandbox.api().find(QStringLiteral("/order/orderinfo/detail.json"));
    if (!detail) return {};
    ApiContext inner{c.request, c.sandbox, c.db, {{QStringLiteral("orderNo"), orderNo}}, std::nullopt, c.accountId, c.token, c.campus};
    QVariantMap record = detail->handler(inner).value.toMap();
    for (const char* envelope : {"code", "flag", "message", "errorInfo"}) record.remove(QLatin1String(envelope));
    return record;
}

// Ten orders a page, newest first; "pageNo" and "pageSize" as text or number.
ApiReply orderList(ApiContext& c) {
    const qint64 pageNo = std::max<qint64>(1, c.integer(QStringLiteral("pageNo"), 1));
    const qint64 pageSize = std::clamp<qint64>(c.integer(QStringLiteral("pageSize"), 10), 1, 50);
    const qint64 count = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE account_id = ?"), {c.accountId}).toLongLong();
    QVariantList items;
    const QVariantList rows = c.db.rows(QStringLiteral("SELECT order_no FROM orders WHERE account_id = ?"
                                                       " ORDER BY created_time DESC, rowid DESC LIMIT ? OFFSET ?"),
                                        {c.accountId, pageSize, ApiContext::pageOffset(pageNo, pageSize)});
    for (const QVariant& row : rows) items << orderRecord(c, row.toMap().value(QStringLiteral("order_no")).toString());
    return ApiReply::ok({{QStringLiteral("pageNo"), pageNo},
                         {QStringLiteral("pageSize"), pageSize},
                         {QStringLiteral("pageCount"), (count + pageSize - 1) / pageSize},
                         {QStringLiteral("recordCount"), count},
                         {QStringLiteral("items"), items}});
}

// Cancels an unpaid or paid order of the caller's; its place goes back to
// the session (a full session can be booked again). A cancelled order may be
// booked again: action 10, as the seeded cancelled orders.
ApiReply cancelOrder(ApiContext& c) {
    const QString orderNo = c.text(QStringLiteral("orderNo"));
    const QVariantMap order = orderOf(c, orderNo);
    if (order.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单不存在"));
    const QString state = order.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("cancelled")) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已取消"));
    if (state != QLatin1String("unpaid") && state != QLatin1String("paid"))
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("该订单不能取消"));
    const qint64 nowMs = c.sandbox.clock().nowMs();
    const bool done = c.db.transaction([&] {
        // A paid order's money goes back.
        // (Its provider trade: the payment's row, or a seeded order's trade.)
        if (state == QLatin1String("paid")) {
            const QString tradeNo = order.value(QStringLiteral("trade_no")).toString();
            const QVariant providerTrade =
                c.db.scalar(QStringLiteral("SELECT provider_trade FROM paid_orders WHERE order_no = ?"), {orderNo});
            if (!recordRefund(c.db, orderNo, order.value(QStringLiteral("paid_channel")).toString(), tradeNo,
                              providerTrade.isNull() ? tradeNo : providerTrade.toString(),
                              order.value(QStringLiteral("amount")).toLongLong(), QStringLiteral("cancelled"), nowMs))
                return false;
        }
        return c.db.exec(QStringLiteral("UPDATE orders SET state = 'cancelled', action = 10, cancelled_time = ?"
                                        " WHERE order_no = ? AND state IN ('unpaid', 'paid')"),
                         {nowMs, orderNo})
            && c.db.exec(QStringLiteral("UPDATE schedules SET order_num = order_num + 1,"
                                        " status = CASE WHEN status = 3 THEN 4 ELSE status END WHERE shift_case_id = ?"),
                         {order.value(QStringLiteral("shift_case_id"))});
    });
    if (!done) return ApiReply::error(QStringLiteral("1"), QStringLiteral("取消订单失败"));
    return ApiReply::ok();
}

void registerPaymentApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/order/orderinfo/list.json"), orderList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/order/cancelorder/cancel.json"), cancelOrder, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/pay/paychannellist.json"), payChannels, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/pay/alipay/getpayparam.json"), alipayParams, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/pay/wxpay/getpayparam.json"), wxpayParams, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/pay/unionpay/getpayparam.json"), unionpayParams, ApiRoute::Login::Required);
}

void registerPaymentServices(HttpRoutes& routes) {
    // The wallet's amount is in yuan ("30.00"), the other two in fen.
    routes.add("POST", QStringLiteral("/pay/notify/alipay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, {QStringLiteral("alipay"), QStringLiteral("out_trade_no"), QStringLiteral("trade_no"), QStringLiteral("trade_status"),
                             QStringLiteral("TRADE_SUCCESS"), QStringLiteral("total_fee"), true});
    });
    routes.add("POST", QStringLiteral("/pay/notify/wxpay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, {QStringLiteral("wxpay"), QStringLiteral("prepay_id"), QStringLiteral("transaction_id"), QStringLiteral("result_code"),
                             QStringLiteral("SUCCESS"), QStringLiteral("total_fee"), false});
    });
    routes.add("POST", QStringLiteral("/pay/notify/unionpay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, {QStringLiteral("unionpay"), QStringLiteral("tn"), QStringLiteral("queryId"), QStringLiteral("respCode"), QStringLiteral("00"),
                             QStringLiteral("txnAmt"), false});
    });
    routes.add("GET", QStringLiteral("/pay/provider/trade"), providerTrade);
}

// Makes an unpaid order for the account "account" (login id): its first
// patient, the first bookable session (today's for "orderType" 2) that
// patient holds no live order for; the session gives up a place. Answers
// {"orderNo", "shiftCaseId"}.
HttpResponse makeOrder(const HttpRequest& request, Sandbox& s) {
    const auto body = kit::json::parse(request.body);
    const QVariantMap params = body && kit::isMap(*body) ? body->toMap() : QVariantMap();
    Database& db = s.db();
    const qint64 accountId = db.scalar(QStringLiteral("SELECT id FROM accounts WHERE login_id = ?"),
                                       {params.value(QStringLiteral("account"), QStringLiteral("13800000001")).toString()})
                                 .toLongLong();
    const qint64 patientId =
        db.scalar(QStringLiteral("SELECT id FROM patients WHERE account_id = ? ORDER BY id"), {accountId}).toLongLong();
    if (!accountId || !patientId) return HttpResponse::error(404, QStringLiteral("no such account or no patient"));
    const int orderType = params.value(QStringLiteral("orderType"), 1).toInt() == 2 ? 2 : 1;
    const QVariantMap session = db.row(
        QStringLiteral("SELECT * FROM schedules WHERE status = 4 AND order_num > 0 AND %1"
                       " AND shift_case_id NOT IN (SELECT shift_case_id FROM orders WHERE patient_id = ?"
                       " AND state NOT IN ('cancelled', 'lapsed'))"
                       " ORDER BY day_offset, shift_case_id")
            .arg(orderType == 2 ? QStringLiteral("day_offset = 0") : QStringLiteral("day_offset > 0")),
        {patientId});
    if (session.isEmpty()) return HttpResponse::error(409, QStringLiteral("no bookable session left"));
    const QString shiftCaseId = session.value(QStringLiteral("shift_case_id")).toString();
    const qint64 next = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) + 1 FROM orders")).toLongLong();
    const QString orderNo = s.clock().now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
    const qint64 amount = params.contains(QStringLiteral("amount")) ? params.value(QStringLiteral("amount")).toLongLong()
                                                                     : session.value(QStringLiteral("price")).toLongLong();
    const bool made = db.transaction([&] {
        return db.exec(QStringLiteral("UPDATE schedules SET order_num = order_num - 1,"
                                      " status = CASE WHEN order_num - 1 <= 0 THEN 3 ELSE status END WHERE shift_case_id = ?"),
                       {shiftCaseId})
            && db.exec(QStringLiteral("INSERT INTO orders (order_no, account_id, patient_id, shift_case_id, order_type,"
                                      " visit_type, time_section_id, time_section, pay_mode, pay_type, amount, state, action,"
                                      " created_time, clinic_date, clinic_time)"
                                      " VALUES (?, ?, ?, ?, ?, '1', ?, '08:00-09:00', 1, 'alipay', ?, 'unpaid', 1, ?, ?, ?)"),
                       {orderNo, accountId, patientId, shiftCaseId, orderType, shiftCaseId + QStringLiteral("-1"), amount,
                        s.clock().nowMs(),
                        s.clock().now().date().addDays(session.value(QStringLiteral("day_offset")).toInt()).toString(Qt::ISODate),
                        session.value(QStringLiteral("apm"))});
    });
    if (!made) return HttpResponse::error(500, QStringLiteral("the order was not made"));
    return HttpResponse::json(QVariantMap{{QStringLiteral("orderNo"), orderNo}, {QStringLiteral("shiftCaseId"), shiftCaseId}});
}

void registerPaymentControl(HttpRoutes& routes) {
    routes.add("POST", QStringLiteral("/ctl/payment/order"), makeOrder);
    // The fee of an order changes {"orderNo", "amount"}: a payment of what
    // the providers were handed before is then of another amount.
    routes.add("POST", QStringLiteral("/ctl/payment/fee"), [](const HttpRequest& r, Sandbox& s) {
        const auto body = kit::json::parse(r.body);
        const QVariantMap params = body && kit::isMap(*body) ? body->toMap() : QVariantMap();
        const QString orderNo = params.value(QStringLiteral("orderNo")).toString();
        if (s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE order_no = ?"), {orderNo}).toInt() != 1
            || !s.db().exec(QStringLiteral("UPDATE orders SET amount = ? WHERE order_no = ?"),
                            {params.value(QStringLiteral("amount")).toLongLong(), orderNo}))
            return HttpResponse::error(404, QStringLiteral("no such order"));
        return HttpResponse::json(QVariantMap{{QStringLiteral("orderNo"), params.value(QStringLiteral("orderNo"))}});
    });
    // An order's state, its fee and the places left in its session.
    routes.add("GET", QStringLiteral("/ctl/payment/order"), [](const HttpRequest& r, Sandbox& s) {
        const QVariantMap order = s.db().row(
            QStringLiteral("SELECT o.order_no, o.state, o.action, o.amount, o.paid_channel, s.order_num AS places,"
                           " s.status AS session_status"
                           " FROM orders o JOIN schedules s ON s.shift_case_id = o.shift_case_id WHERE o.order_no = ?"),
            {r.queryValue(QStringLiteral("orderNo"))});
        if (order.isEmpty()) return HttpResponse::error(404, QStringLiteral("no such order"));
        return HttpResponse::json(order);
    });
    // What was paid, through which trade, and what is to be given back
    // ("state" "pending", or "done" once the sandbox clock passed its day),
    // oldest first.
    routes.add("GET", QStringLiteral("/ctl/payments"), [](const HttpRequest&, Sandbox& s) {
        return HttpResponse::json(QVariantMap{
            {QStringLiteral("paid"),
             s.db().rows(QStringLiteral("SELECT order_no, channel, trade_key, provider_trade, amount FROM paid_orders ORDER BY rowid"))},
            {QStringLiteral("attempts"),
             s.db().rows(QStringLiteral("SELECT trade_key, order_no, channel, amount FROM pay_attempts ORDER BY rowid"))},
            {QStringLiteral("refunds"),
             s.db().rows(QStringLiteral("SELECT order_no, channel, trade_key, provider_trade, amount, reason,"
                                        " CASE WHEN done_time <= ? THEN 'done' ELSE 'pending' END AS state"
                                        " FROM refunds ORDER BY refund_id"),
                         {s.clock().nowMs()})}});
    });
}

} // namespace

Area paymentArea() {
    return {QStringLiteral("payment"),
            {
                QStringLiteral("CREATE TABLE pay_attempts ("
                               " trade_key TEXT PRIMARY KEY,"   // out_trade_no, prepay id or transaction number
                               " order_no TEXT NOT NULL,"
                               " channel TEXT NOT NULL,"
                               " account_id INTEGER,"
                               " amount INTEGER NOT NULL DEFAULT 0)"),   // fen, what the provider is to take
                // One payment an order.
                QStringLiteral("CREATE TABLE paid_orders ("
                               " order_no TEXT PRIMARY KEY,"
                               " channel TEXT NOT NULL,"
                               " trade_key TEXT NOT NULL,"
                               " provider_trade TEXT NOT NULL,"   // the provider's own trade number
                               " amount INTEGER NOT NULL DEFAULT 0,"
                               " paid_at TEXT,"
                               " UNIQUE (channel, provider_trade))"),
                // Money to give back: reason 'cancelled' (a paid order
                // cancelled), 'duplicate' (a second payment for a paid order)
                // 'unpayable' (a payment for an order no longer waiting
                // for it) or 'amount' (a payment of another amount than the
                // fee). Done (given back) from done_time on.
                QStringLiteral("CREATE TABLE refunds ("
                               " refund_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " order_no TEXT NOT NULL,"
                               " channel TEXT,"
                               " trade_key TEXT,"
                               " provider_trade TEXT,"
                               " amount INTEGER NOT NULL,"
                               " reason TEXT NOT NULL,"
                               " created_time INTEGER NOT NULL,"
                               " done_time INTEGER NOT NULL,"
                               " UNIQUE (channel, provider_trade))"),
            },
            {},
            registerPaymentApi,
            registerPaymentServices,
            registerPaymentControl};
}

} // namespace sandbox
