#include "ProviderNotice.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RsaSha1.h"
#include "kit/net/HttpSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace kit {

QByteArray ProviderNotice::signedText(const QMap<QString, QString>& fields) {
    QByteArray out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("sign") || it.key() == QLatin1String("sign_type")) continue;
        if (!out.isEmpty()) out += '&';
        out += it.key().toUtf8() + '=' + it.value().toUtf8();
    }
    return out;
}

QString ProviderNotice::sign(const QByteArray& text, const QString& keyPath) { return rsaSha1Sign(text, keyPath); }

void ProviderNotice::send(const QString& channel, QMap<QString, QString> fields, std::function<void(bool)> done) {
    const QString signature = sign(signedText(fields), Settings::string(QStringLiteral("payProviderKeyFile")));
    QString base = Settings::string(QStringLiteral("payNotifyURL"));
    if (signature.isEmpty() || base.isEmpty()) {
        kit::async([done] { if (done) done(false); });
        return;
    }
    fields.insert(QStringLiteral("sign_type"), QStringLiteral("RSA"));
    fields.insert(QStringLiteral("sign"), signature);
    QJsonObject object;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) object.insert(it.key(), it.value());
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);

    // One session per notice, kept until its answer came.
    auto session = std::make_shared<HttpSession>();
    session->setParsesJson(false);
    session->setAcceptedContentTypes({});
    session->setTimeout(20);
    session->post(QUrl(base + QLatin1Char('/') + channel), QJsonDocument(object).toJson(QJsonDocument::Compact),
                  {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
                  [session, done](const HttpResult& r) mutable {
                      const bool accepted = r.ok() && r.body.trimmed() == "success";
                      kit::async([s = std::move(session)]() mutable { s.reset(); });
                      if (done) done(accepted);
                  });
}

} // namespace kit
