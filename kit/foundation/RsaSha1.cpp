/*
 * Signs and checks messages with OpenSSL's EVP digest calls, using SHA-1 as the digest. Signing
 * goes from a PEM file to a private key, then to raw signature bytes and Base64 text; checking
 * decodes both Base64 inputs first and only then builds the public key. Failed steps end in an
 * empty string or false.
 */
#include "RsaSha1.h"

#include "CryptoErrors.h"

#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace kit {

namespace {
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
const auto* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
} // namespace

QString rsaSha1Sign(const QByteArray& message, const QString& privateKeyPemPath) {
    QFile file(privateKeyPemPath);
    if (privateKeyPemPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    CryptoErrorScope clean;
    const QByteArray pem = file.readAll();
    // The BIO reads the PEM bytes in place without copying them, so `pem` has to outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // With a null output buffer EVP_DigestSign only reports the largest size needed: 256 bytes for
    // a 2048-bit RSA key.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, bytes(message), size_t(message.size())) != 1)
        return {};
    QByteArray signature(int(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(message),
                       size_t(message.size())) != 1)
        return {};
    // The second call sets `length` to the bytes really written, so any excess is cut before
    // encoding.
    signature.resize(int(length));
    return QString::fromLatin1(signature.toBase64());
}

bool rsaSha1Verify(const QByteArray& message, const QString& signatureBase64, const QString& publicKeyBase64) {
    // Decoding stops at the first character outside Base64, so a line end left around the key has
    // to be trimmed.
    const auto derResult = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto sigResult = QByteArray::fromBase64Encoding(signatureBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!derResult || !sigResult) return false;
    const QByteArray der = derResult.decoded;
    const QByteArray sig = sigResult.decoded;
    if (der.isEmpty() || sig.isEmpty()) return false;
    CryptoErrorScope clean;
    // d2i_PUBKEY moves the pointer it is given past what it parsed, hence a separate variable.
    const unsigned char* p = bytes(der);
    KeyPtr key(d2i_PUBKEY(nullptr, &p, long(der.size())), EVP_PKEY_free);
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1) return false;
    // 1 means a match, 0 a mismatch and other values an error; only 1 may count as true.
    return EVP_DigestVerify(ctx.get(), bytes(sig), size_t(sig.size()), bytes(message), size_t(message.size())) == 1;
}

} // namespace kit
