// Payment: the channels offered, each channel's pay parameters, and the
// notices the payment providers send when a payment went through.
//
// The pay parameters are what a provider would hand the back-end for an
// order: the wallet's order string (holding out_trade_no="<order number>"),
// the messaging platform's prepay id, the bank-card transaction number. Each
// is kept with its order in pay_attempts, so a provider's notice maps back
// to the order. A notice is a JSON object of text fields with "sign_type"
// "RSA" and "sign": the RSA-SHA1 signature of the other fields, sorted and
// written "key=value" joined by "&", made with the provider's key (the
// wallet key of the certificates folder). A notice with a bad signature, an
// unknown trade or a failed status changes nothing and is answered "fail";
// a second notice for a paid order is answered "success" and pays nothing
// again.

#include "sandbox/Area.h"
#include "sandbox/ApiRoutes.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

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

bool tableExists(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {name}).toInt() > 0;
}

// The fee in fen of an order, when the orders table knows it.
qint64 feeOf(Database& db, const QString& orderNo) {
    if (!tableExists(db, QStringLiteral("orders"))) return 0;
    return db.scalar(QStringLiteral("SELECT clinic_fee FROM orders WHERE order_no = ?"), {orderNo}).toLongLong();
}

QString signText(const QByteArray& text, const QString& keyPath) {
    QFile file(keyPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(text.constData()),
                          size_t(text.size())) != 1)
        return {};
    QByteArray signature(int(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) != 1)
        return {};
    signature.resize(int(length));
    return QString::fromLatin1(signature.toBase64());
}

bool verifySignature(const QByteArray& text, const QString& signatureBase64, const QString& publicKeyFile) {
    QFile file(publicKeyFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray der = QByteArray::fromBase64(file.readAll().trimmed());
    const QByteArray sig = QByteArray::fromBase64(signatureBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (der.isEmpty() || sig.isEmpty()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &p, long(der.size())), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                            reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) == 1;
}

// Checks before any channel's parameters: an order number, and an order not
// paid already.
std::optional<ApiReply> refusePayment(ApiContext& c) {
    const QString orderNo = c.text(QStringLiteral("orderNo"));
    if (orderNo.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单号不能为空"));
    if (isPaid(c.db, orderNo)) return ApiReply::error(QStringLiteral("1"), QStringLiteral("订单已支付"));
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
    const qint64 fee = feeOf(c.db, orderNo);
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(c.sandbox.httpsPort());
    const QString content =
        QStringLiteral("partner=\"2088000000000001\"&seller_id=\"pay@hospital.test\"&out_trade_no=\"%1\"&subject=\"挂号费\""
                       "&body=\"预约挂号\"&total_fee=\"%2\"&notify_url=\"%3/pay/notify/alipay\"&service=\"mobile.securitypay.pay\""
                       "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"15m\"")
            .arg(orderNo, QString::number(double(fee) / 100, 'f', 2), base);
    const QString sign = signText(content.toUtf8(), c.sandbox.options().certsDir + QStringLiteral("/backend_private.pem"));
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
    if (!isPaid(db, orderNo)) {
        db.exec(QStringLiteral("INSERT INTO paid_orders (order_no, channel, trade_key, paid_at) VALUES (?, ?, ?, ?)"),
                {orderNo, channel, fields.value(tradeField), sandbox.clock().now().toString(Qt::ISODate)});
        markOrderPaid(db, orderNo);
    }
    return HttpResponse::bytes("success", "text/plain");
}

void registerPaymentApi(ApiRoutes& routes) {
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

void registerPaymentControl(HttpRoutes& routes) {
    // What was paid, and through which trade, oldest first.
    routes.add("GET", QStringLiteral("/ctl/payments"), [](const HttpRequest&, Sandbox& s) {
        return HttpResponse::json(QVariantMap{
            {QStringLiteral("paid"), s.db().rows(QStringLiteral("SELECT order_no, channel, trade_key FROM paid_orders ORDER BY rowid"))},
            {QStringLiteral("attempts"),
             s.db().rows(QStringLiteral("SELECT trade_key, order_no, channel FROM pay_attempts ORDER BY rowid"))}});
    });
}

} // namespace

// The orders table's side of a payment, when the orders table exists.
void markOrderPaid(Database& db, const QString& orderNo) {
    if (!tableExists(db, QStringLiteral("orders"))) return;
    db.exec(QStringLiteral("UPDATE orders SET action = 2 WHERE order_no = ? AND action = 1"), {orderNo});
}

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
