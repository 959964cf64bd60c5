/*
 * Builds the requests a client would send to the sandbox and the signed notice a payment provider
 * would send, so that tests can drive both. A POST joins body and token into one text, hashes it,
 * encrypts the hash with the back-end's public key and puts the Base64 result in its headers. Keys
 * are read from the folder named by an environment variable on every call. A public key that can't
 * be read or used gives an empty result instead of an error, so the signature header is then
 * empty.
 */
#include "ClientSign.h"

#include "kit/foundation/RsaSha1.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QVariantMap>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace sandbox::testsupport {

// An unset variable gives an empty string, and the key paths then start at the root folder.
QString certsDir() { return qEnvironmentVariable("TEST_CERTS_DIR"); }

// PKCS#1 v1.5 padding takes 11 bytes, so a plain text may be at most the key size minus 11: 245
// bytes for a 2048-bit key. The padding is random, so two calls with one text give different
// results.
QByteArray encryptForBackend(const QByteArray& plain) {
    QFile file(certsDir() + QStringLiteral("/backend_public.b64"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray der = QByteArray::fromBase64(file.readAll().trimmed());
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    // The call moves p past the bytes it reads, which is why it gets a pointer of its own.
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, long(der.size()));
    if (!key) return {};
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    // One RSA block is as long as the key. The length goes in as the room available and comes back
    // as the bytes written.
    QByteArray out(EVP_PKEY_get_size(key), Qt::Uninitialized);
    size_t length = size_t(out.size());
    const bool ok = ctx && EVP_PKEY_encrypt_init(ctx) > 0
                    && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
                    && EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                                        reinterpret_cast<const unsigned char*>(plain.constData()),
                                        size_t(plain.size())) > 0;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) return {};
    out.truncate(qsizetype(length));
    return out.toBase64();
}

QByteArray clientSign(const QByteArray& signText) {
    // The hex digest is 32 characters whatever the length of the sign text, so it fits in one RSA
    // block.
    return encryptForBackend(QCryptographicHash::hash(signText, QCryptographicHash::Md5).toHex());
}

namespace {
HttpRequest requestTo(const QByteArray& method, const QString& path) {
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.rawPath = path.toUtf8();
    r.target = r.rawPath;
    r.version = "HTTP/1.1";
    return r;
}
} // namespace

HttpRequest getRequest(const QString& path, const QByteArray& token) {
    HttpRequest r = requestTo("GET", path);
    if (!token.isEmpty()) r.headers.append({QByteArray("authentication"), token});
    return r;
}

HttpRequest signedPost(const QString& path, const QByteArray& body, const QByteArray& token) {
    HttpRequest r = requestTo("POST", path);
    r.body = body;
    r.headers = {{"User-Agent", "iphone"},
                 {"version", "1.0.0"},
                 {"version-type", "hospital"},
                 {"appid", "u_xtr_hxzwzza_neenjxrz"},
                 {"hospital", "QHEXXGZ_HJGLVUMS_JOPNPN"},
                 {"Content-Type", "application/json; charset=utf-8"}};
    if (!token.isEmpty()) r.headers.append({"authentication", token});
    // The underscore stays when there is no token: the body {} is then signed as "{}_".
    r.headers.append({"sign", clientSign(body + "_" + token)});
    return r;
}

QByteArray providerNotice(const QMap<QString, QString>& fields) {
    QByteArray text;
    // QMap walks its keys in ascending order, which gives the sorted text: b=2 and a=1 become
    // "a=1&b=2".
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        text += (text.isEmpty() ? "" : "&") + it.key().toUtf8() + '=' + it.value().toUtf8();
    QVariantMap body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) body.insert(it.key(), it.value());
    // Added after the text was built, so the signature does not cover sign_type.
    body.insert(QStringLiteral("sign_type"), QStringLiteral("RSA"));
    body.insert(QStringLiteral("sign"), kit::rsaSha1Sign(text, certsDir() + QStringLiteral("/wallet_private.pem")));
    return QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact);
}

} // namespace sandbox::testsupport
