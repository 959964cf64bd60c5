// Payment and the orders afterwards: the channels offered, each channel's
// pay parameters, the notices the payment providers send when a payment went
// through, the account's order list (paged) and cancelling an order, which
// gives its place back to the clinic session.
//
// The pay parameters are what a provider would hand the back-end for an
// order: the wallet's order string (holding out_trade_no="<order number>"),
// the messaging platform's prepay id, the bank-card transaction number. Each
// is kept with its order in pay_attempts, so a provider's notice maps back
// to the order. A notice is a JSON object of text fields with "sign_type"
// "RSA" and "sign": the RSA-SHA1 signature of the other fields, sorted and
// written "key=value" joined by "&", made with the provider's key (the
// wallet key of the certificates folder). A notice with a bad signature, an
// unknown trade, a failed status or an order no longer waiting for its
// payment (cancelled, or lapsed after its 15 minutes) changes nothing and
// is answered "fail";
// a second notice for a paid order is answered "success" and pays nothing
// again.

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

QVariantMap orderOf(ApiContext& c, const QString& orderNo) {
    return c.db.row(QStringLiteral("SELECT * FROM orders WHERE order_no = ? AND account_id = ?"), {orderNo, c.accountId});
}

// The orders table's side of a payment: an unpaid order turns paid, once.
void markOrderPaid(Sandbox& sandbox, const QString& orderNo, const QString& channel, const QString& tradeKey) {
    sandbox.db().exec(QStringLiteral("UPDATE orders SET state = 'paid', action = 2, trade_no = ?, paid_channel = ?, paid_time = ?"
                                     " WHERE order_no = ? AND state = 'unpaid'"),
                      {tradeKey, channel, sandbox.clock().nowMs(), orderNo});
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
    const QString state = order.value(QStringLiteral("state")).toString();
    if (isPaid(c.db, orderNo) || state == QLatin1String("paid"))
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已支付"));
    if (state == QLatin1String("lapsed")) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已过期"));
    if (state != QLatin1String("unpaid")) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已取消"));
    return std::nullopt;
}

void recordAttempt(ApiContext& c, const QString& channel, const QString& tradeKey) {
    c.db.exec(QStringLiteral("INSERT OR REPLACE INTO pay_attempts (trade_key, order_no, channel, account_id) VALUES (?, ?, ?, ?)"),
              {tradeKey, c.text(QStringLiteral("orderNo")), channel, c.accountId});
}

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
    const QString sign = kit::rsaSha1Sign(content.toUtf8(), c.sandbox.options().certsDir + QStringLiteral("/backend_private.pem"));
    recordAttempt(c, QStringLiteral("alipay"), orderNo);
    return ApiReply::ok({{QStringLiteral("payParam"),
                          content + QStringLiteral("&sign=\"") + QString::fromLatin1(QUrl::toPercentEncoding(sign))
                              + QStringLiteral("\"&sign_type=\"RSA\"")}});
}

ApiReply wxpayParams(ApiContext& c) {
    if (auto refused = refusePayment(c)) return *refused;
    const QString prepayId = QStringLiteral("wx") + randomHex(28);
    recordAttempt(c, QStringLiteral("wxpay"), prepayId);
    return ApiReply::ok({{QStringLiteral("partnerId"), QStringLiteral("1900000109")},
                         {QStringLiteral("prepayId"), prepayId},
                         {QStringLiteral("packageValue"), QStringLiteral("Sign=WXPay")},
                         {QStringLiteral("nonceStr"), randomHex(32)},
                         {QStringLiteral("timeStamp"), QString::number(c.sandbox.clock().now().toSecsSinceEpoch())},
                         {QStringLiteral("payParam"), randomHex(32).toUpper()}});
}

ApiReply unionpayParams(ApiContext& c) {
    if (auto refused = refusePayment(c)) return *refused;
    const QString tn = randomDigits(21);
    recordAttempt(c, QStringLiteral("unionpay"), tn);
    return ApiReply::ok({{QStringLiteral("payParam"), tn}});
}

// A provider's notice. `tradeField` names the field that carries the trade
// key, `successField` and `successValue` the field that says it was paid.
HttpResponse notice(const HttpRequest& request, Sandbox& sandbox, const QString& channel, const QString& tradeField,
                    const QString& successField, const QString& successValue) {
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
    if (fields.value(successField) != successValue) return fail(QStringLiteral("not paid"));
    Database& db = sandbox.db();
    const QVariantMap attempt = db.row(QStringLiteral("SELECT order_no FROM pay_attempts WHERE trade_key = ? AND channel = ?"),
                                       {fields.value(tradeField), channel});
    if (attempt.isEmpty()) return fail(QStringLiteral("unknown trade"));
    const QString orderNo = attempt.value(QStringLiteral("order_no")).toString();
    if (isPaid(db, orderNo)) return HttpResponse::bytes("success", "text/plain");
    // Only an order still waiting for its money can take it: a cancelled
    // one is refused, so the provider does not book the payment.
    const QString state = db.scalar(QStringLiteral("SELECT state FROM orders WHERE order_no = ?"), {orderNo}).toString();
    if (state != QLatin1String("unpaid")) return fail(QStringLiteral("order no longer payable"));
    {
        db.exec(QStringLiteral("INSERT INTO paid_orders (order_no, channel, trade_key, paid_at) VALUES (?, ?, ?, ?)"),
                {orderNo, channel, fields.value(tradeField), sandbox.clock().now().toString(Qt::ISODate)});
        markOrderPaid(sandbox, orderNo, channel, fields.value(tradeField));
    }
    return HttpResponse::bytes("success", "text/plain");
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
                                        {c.accountId, pageSize, (pageNo - 1) * pageSize});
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
    const bool done = c.db.transaction([&] {
        return c.db.exec(QStringLiteral("UPDATE orders SET state = 'cancelled', action = 10, cancelled_time = ?"
                                        " WHERE order_no = ? AND state IN ('unpaid', 'paid')"),
                         {c.sandbox.clock().nowMs(), orderNo})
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
    routes.add("POST", QStringLiteral("/pay/notify/alipay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, QStringLiteral("alipay"), QStringLiteral("out_trade_no"), QStringLiteral("trade_status"),
                      QStringLiteral("TRADE_SUCCESS"));
    });
    routes.add("POST", QStringLiteral("/pay/notify/wxpay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, QStringLiteral("wxpay"), QStringLiteral("prepay_id"), QStringLiteral("result_code"),
                      QStringLiteral("SUCCESS"));
    });
    routes.add("POST", QStringLiteral("/pay/notify/unionpay"), [](const HttpRequest& r, Sandbox& s) {
        return notice(r, s, QStringLiteral("unionpay"), QStringLiteral("tn"), QStringLiteral("respCode"), QStringLiteral("00"));
    });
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
    // An order's state and the places left in its session.
    routes.add("GET", QStringLiteral("/ctl/payment/order"), [](const HttpRequest& r, Sandbox& s) {
        const QVariantMap order = s.db().row(
            QStringLiteral("SELECT o.order_no, o.state, o.action, o.paid_channel, s.order_num AS places, s.status AS session_status"
                           " FROM orders o JOIN schedules s ON s.shift_case_id = o.shift_case_id WHERE o.order_no = ?"),
            {r.queryValue(QStringLiteral("orderNo"))});
        if (order.isEmpty()) return HttpResponse::error(404, QStringLiteral("no such order"));
        return HttpResponse::json(order);
    });
    // What was paid, and through which trade, oldest first.
    routes.add("GET", QStringLiteral("/ctl/payments"), [](const HttpRequest&, Sandbox& s) {
        return HttpResponse::json(QVariantMap{
            {QStringLiteral("paid"), s.db().rows(QStringLiteral("SELECT order_no, channel, trade_key FROM paid_orders ORDER BY rowid"))},
            {QStringLiteral("attempts"),
             s.db().rows(QStringLiteral("SELECT trade_key, order_no, channel FROM pay_attempts ORDER BY rowid"))}});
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
                               " account_id INTEGER)"),
                QStringLiteral("CREATE TABLE paid_orders ("
                               " order_no TEXT PRIMARY KEY,"
                               " channel TEXT NOT NULL,"
                               " trade_key TEXT NOT NULL,"
                               " paid_at TEXT)"),
            },
            {},
            registerPaymentApi,
            registerPaymentServices,
            registerPaymentControl};
}

} // namespace sandbox
