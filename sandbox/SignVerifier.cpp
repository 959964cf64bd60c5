/*
 * Opens RSA-encrypted, Base64-coded blocks with a private key read from a PEM file, and judges a
 * request's sign by comparing the digest found inside with an MD5 of the expected text.
 * loadPrivateKey() has to succeed first; until then decryptBase64() yields nothing, which verify()
 * reports as NotDecryptable for a header that is proper Base64. Other encrypted values can go
 * through decryptBase64() directly.
 */
#include "SignVerifier.h"

#include "kit/foundation/CryptoErrors.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace sandbox {

struct SignVerifier::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

// Defaulted here, where Key is complete, because unique_ptr needs the full type to delete it.
SignVerifier::SignVerifier() = default;
SignVerifier::~SignVerifier() = default;

bool SignVerifier::loadPrivateKey(const QString& pemPath, QString* error) {
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(pemPath);
        return false;
    }
    const QByteArray pem = file.readAll();
    kit::CryptoErrorScope clean;
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // With no callback, the non-null last argument serves as the passphrase, so an encrypted PEM
    // brings up no prompt on the terminal.
    EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char*>("")) : nullptr;
    BIO_free(bio);
    if (!pkey || EVP_PKEY_base_id(pkey) != EVP_PKEY_RSA) {
        EVP_PKEY_free(pkey);
        if (error) *error = QStringLiteral("%1 holds no RSA private key").arg(pemPath);
        return false;
    }
    // Reached only once an RSA key was read, so a failed load leaves an earlier key in place.
    m_key = std::make_unique<Key>();
    m_key->pkey = pkey;
    return true;
}

bool SignVerifier::isLoaded() const { return m_key && m_key->pkey; }

std::optional<QByteArray> SignVerifier::decryptBase64(const QByteArray& base64) const {
    if (!isLoaded()) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != EVP_PKEY_get_size(m_key->pkey)) return std::nullopt;
    const QByteArray& cipher = decoded.decoded;
    // A sign that does not decrypt is a client's mistake (or an attack): what
    // the library noted about it must not fail the next TLS read here.
    kit::CryptoErrorScope clean;

    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_key->pkey, nullptr);
    if (!ctx) return std::nullopt;
    std::optional<QByteArray> result;
    size_t length = 0;
    // The first EVP_PKEY_decrypt() call has no output buffer and only sets length to the largest
    // possible plaintext; the second writes the text and its true length. With a 2048-bit key the
    // input is 256 bytes, and a 32-digit digest leaves plain cut to 32.
    if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &length,
                            reinterpret_cast<const unsigned char*>(cipher.constData()),
                            size_t(cipher.size())) > 0) {
        QByteArray plain(qsizetype(length), Qt::Uninitialized);
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                             reinterpret_cast<const unsigned char*>(cipher.constData()),
                             size_t(cipher.size())) > 0) {
            plain.truncate(qsizetype(length));
            result = plain;
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

SignVerifier::Verdict SignVerifier::verify(const QByteArray& signHeader, const QByteArray& signText) const {
    if (signHeader.isEmpty()) return Verdict::Missing;
    // Decoded here as well because decryptBase64() gives the same empty result for bad Base64 and
    // for a failed decryption.
    if (!QByteArray::fromBase64Encoding(signHeader, QByteArray::AbortOnBase64DecodingErrors))
        return Verdict::NotBase64;
    const auto plain = decryptBase64(signHeader);
    if (!plain) return Verdict::NotDecryptable;
    if (plain->size() != 32) return Verdict::NotDigest;
    // Upper-case hex counts as NotDigest, since md5Hex() yields lower case and the comparison is
    // byte for byte.
    for (char c : *plain) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return Verdict::NotDigest;
    }
    return *plain == md5Hex(signText) ? Verdict::Ok : Verdict::Mismatch;
}

QString SignVerifier::verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok: return QStringLiteral("ok");
    case Verdict::Missing: return QStringLiteral("missing");
    case Verdict::NotBase64: return QStringLiteral("not-base64");
    case Verdict::NotDecryptable: return QStringLiteral("not-decryptable");
    case Verdict::NotDigest: return QStringLiteral("not-digest");
    case Verdict::Mismatch: return QStringLiteral("mismatch");
    }
    return {};
}

QByteArray SignVerifier::md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace sandbox
