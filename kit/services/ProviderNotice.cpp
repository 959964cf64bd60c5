/*
 * Signs a payment notice with RSA-SHA1 and posts it to the merchant's back-end, and looks up
 * trades at the provider service. send() builds the text to sign, has it signed on a pool thread
 * and returns to kit::async's thread, where post() adds the signature and sends the JSON. Each
 * request has its own session, kept alive by its own callback. Problems of any kind, from a
 * missing setting to a wrong reply, reach the caller as false or as no trade.
 */
#include "ProviderNotice.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RsaSha1.h"
#include "kit/foundation/Value.h"
#include "kit/net/HttpSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUrlQuery>

#include <memory>

namespace kit {

QByteArray ProviderNotice::signedText(const QMap<QString, QString>& fields) {
    QByteArray out;
    // QMap walks its keys in sorted order, so the same fields give the same text: b=2, a=1 and a
    // sign become a=1&b=2. Values go in unescaped. The two signature fields are left out because
    // post() adds them after the signing.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("sign") || it.key() == QLatin1String("sign_type")) continue;
        if (!out.isEmpty()) out += '&';
        out += it.key().toUtf8() + '=' + it.value().toUtf8();
    }
    return out;
}

// Signs on the calling thread and blocks it meanwhile; signOnWorker() is the form that does not.
QString ProviderNotice::sign(const QByteArray& text, const QString& keyPath) { return rsaSha1Sign(text, keyPath); }

void ProviderNotice::signOnWorker(const QByteArray& text, const QString& keyPath, std::function<void(const QString&)> done) {
    QThreadPool::globalInstance()->start([text, keyPath, done = std::move(done)] {
        const QString signature = rsaSha1Sign(text, keyPath);
        kit::async([done, signature] { if (done) done(signature); });
    });
}

void ProviderNotice::send(const QString& channel, QMap<QString, QString> fields, std::function<void(bool)> done) {
    QString base = Settings::string(QStringLiteral("payNotifyURL"));
    if (base.isEmpty()) {
        // Answered later rather than from inside the call, so callers see the same order of events
        // as after a real try.
        kit::async([done] { if (done) done(false); });
        return;
    }
    // The text must be built before fields is moved into the callback below.
    const QByteArray text = signedText(fields);
    signOnWorker(text, Settings::string(QStringLiteral("payProviderKeyFile")),
                 [channel, fields = std::move(fields), base, done = std::move(done)](const QString& signature) mutable {
                     // An empty signature means that signing failed; nothing is posted then.
                     if (signature.isEmpty()) {
                         if (done) done(false);
                         return;
                     }
                     post(channel, std::move(fields), signature, base, std::move(done));
                 });
}

void ProviderNotice::post(const QString& channel, QMap<QString, QString> fields, const QString& signature, QString base,
                          std::function<void(bool)> done) {
    fields.insert(QStringLiteral("sign_type"), QStringLiteral("RSA"));
    fields.insert(QStringLiteral("sign"), signature);
    QJsonObject object;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) object.insert(it.key(), it.value());
    // Avoids a double slash: a base of x/ and a channel c give x/c.
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);

    // One session per notice, kept until its answer came.
    auto session = std::make_shared<HttpSession>();
    session->setParsesJson(false);
    session->setAcceptedContentTypes({});
    session->setTimeout(20);
    session->post(QUrl(base + QLatin1Char('/') + channel), QJsonDocument(object).toJson(QJsonDocument::Compact),
                  {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
                  [session, done](const HttpResult& r) mutable {
                      // The body must be exactly success once outer white space is trimmed; a good
                      // HTTP status with another text counts as refused.
                      const bool accepted = r.ok() && r.body.trimmed() == "success";
                      // The callback holds the session, which would otherwise be destroyed while
                      // still running it. Moving the last reference into a later turn lets the
                      // callback return first.
                      kit::async([s = std::move(session)]() mutable { s.reset(); });
                      if (done) done(accepted);
                  });
}

bool ProviderNotice::merchantSigned(const QByteArray& text, const QString& signatureBase64) {
    const QString key = Settings::string(QStringLiteral("payMerchantPublicKey"));
    // A missing key or signature counts as not signed, without trying to verify.
    return !key.isEmpty() && !signatureBase64.isEmpty() && rsaSha1Verify(text, signatureBase64, key);
}

QString ProviderNotice::yuanText(qint64 fen) {
    // The remainder is padded to two digits: 1234 gives 12.34 and 5 gives 0.05.
    return QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

QString ProviderNotice::newTradeNumber(const QString& prefix, int digits) {
    QString out = prefix;
    // Each digit is drawn separately and may be a leading zero, so the number has to stay text to
    // keep its length.
    for (int i = 0; i < digits; ++i) out += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return out;
}

void ProviderNotice::lookUpTrade(const QString& channel, const QString& key,
                                 std::function<void(const std::optional<QVariantMap>&)> done) {
    QString base = Settings::string(QStringLiteral("payProviderURL"));
    if (base.isEmpty() || key.isEmpty()) {
        kit::async([done] { if (done) done(std::nullopt); });
        return;
    }
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QUrl url(base + QStringLiteral("/trade"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channel"), channel);
    query.addQueryItem(QStringLiteral("key"), key);
    url.setQuery(query);
    auto session = std::make_shared<HttpSession>();
    session->setParsesJson(false);
    session->setAcceptedContentTypes({});
    session->setTimeout(20);
    session->get(url, {}, [session, done](const HttpResult& r) mutable {
        // Stays empty when the request fails, the body does not parse or the JSON is not an
        // object, so the caller cannot tell these apart.
        std::optional<QVariantMap> trade;
        if (r.ok()) {
            const auto value = json::parse(r.body);
            if (value && isMap(*value)) trade = value->toMap();
        }
        kit::async([s = std::move(session)]() mutable { s.reset(); });
        if (done) done(trade);
    });
}

} // namespace kit
