#include "ProviderNotice.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/net/HttpSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <openssl/evp.h>
#include <openssl/pem.h>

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

QString ProviderNotice::sign(const QByteArray& text, const QString& keyPath) {
    QFile file(keyPath);
    if (keyPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    if (!bio) return {};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                            EVP_PKEY_free);
    if (!key) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) != 1)
        return {};
    QByteArray signature(int(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) != 1)
        return {};
    signature.resize(int(length));
    return QString::fromLatin1(signature.toBase64());
}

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
