#include "CryptoFunctions.h"

#include "kit/foundation/CryptoErrors.h"

#include <QFile>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace net {

namespace {

struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct PKeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CtxFree { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Bytes of a text up to its first NUL, as a C string would carry them.
QByteArray cStringBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return bytes;
}

// The DER of a PEM text's one "PUBLIC KEY" block, or a null array when the
// text is anything else.
QByteArray publicKeyDer(const QByteArray& pem) {
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN PUBLIC KEY-----");
    static const QByteArray end = QByteArrayLiteral("-----END PUBLIC KEY-----");
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from + begin.size());
    if (from < 0 || to < 0 || pem.indexOf(begin, from + begin.size()) >= 0) return {};
    QByteArray base64 = pem.mid(from + begin.size(), to - from - begin.size());
    base64.replace('\n', QByteArray()).replace('\r', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

// An RSA key in the subject-public-key-info form, read with the RSA key
// reader alone: the general reader of the TLS library (3.0) looks through
// every key decoder it has for each key, some 0.5 ms where this takes
// microseconds, and the first signed request waits for it. Null for
// anything that is not exactly such a key; the general reader then decides.
PKeyPtr rsaKeyFromSubjectInfo(const QByteArray& der) {
    // SEQUENCE { SEQUENCE { OID rsaEncryption, NULL }, BIT STRING { RSAPublicKey } }
    static const unsigned char rsaAlgorithm[] = {0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                                 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00};
    if (der.isEmpty()) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    const unsigned char* const stop = p + der.size();
    long length = 0;
    int tag = 0, cls = 0;
    int header = ASN1_get_object(&p, &length, &tag, &cls, long(stop - p));
    // (A header that cannot be read answers 0x80 with its other bits.)
    if (header != V_ASN1_CONSTRUCTED || tag != V_ASN1_SEQUENCE || cls != V_ASN1_UNIVERSAL || length != stop - p)
        return nullptr;
    if (stop - p < long(sizeof rsaAlgorithm) || std::memcmp(p, rsaAlgorithm, sizeof rsaAlgorithm) != 0) return nullptr;
    p += sizeof rsaAlgorithm;
    header = ASN1_get_object(&p, &length, &tag, &cls, long(stop - p));
    if (header != 0 || tag != V_ASN1_BIT_STRING || cls != V_ASN1_UNIVERSAL || length != stop - p || length < 2 ||
        *p != 0)
        return nullptr;
    ++p;   // no unused bits
    const unsigned char* key = p;
    PKeyPtr parsed(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &key, long(stop - p)));
    if (!parsed || key != stop) return nullptr;
    return parsed;
}

PKeyPtr publicKeyFromPem(const QByteArray& pem) {
    if (PKeyPtr fast = rsaKeyFromSubjectInfo(publicKeyDer(pem))) return fast;
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio) return nullptr;
    return PKeyPtr(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// An RSA public key read from its PEM once, with an encryption context set
// up for PKCS#1 v1.5. A context serves one call at a time, so each thread
// keeps its own for the key it used last; the parsed keys are shared.
struct PublicKeyCache {
    std::mutex mutex;
    QByteArray pem;                 // the key read last, and the result
    std::shared_ptr<EVP_PKEY> key;  // null: that text holds no RSA key
};

PublicKeyCache& publicKeyCache() {
    static PublicKeyCache cache;
    return cache;
}

std::shared_ptr<EVP_PKEY> rsaPublicKey(const QByteArray& pem) {
    PublicKeyCache& cache = publicKeyCache();
    std::lock_guard lock(cache.mutex);
    if (cache.pem.isNull() || cache.pem != pem) {
        PKeyPtr parsed = publicKeyFromPem(pem);
        if (parsed && EVP_PKEY_get_base_id(parsed.get()) != EVP_PKEY_RSA) parsed.reset();
        cache.key = std::shared_ptr<EVP_PKEY>(parsed.release(), PKeyFree());
        cache.pem = pem;
    }
    return cache.key;
}

struct EncryptContext {
    std::shared_ptr<EVP_PKEY> key;
    CtxPtr ctx;
};

EVP_PKEY_CTX* encryptContext(const std::shared_ptr<EVP_PKEY>& key) {
    thread_local EncryptContext current;
    if (current.key != key || !current.ctx) {
        current.ctx.reset();
        current.key = key;
        CtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
        if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0
            || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
            return nullptr;
        current.ctx = std::move(ctx);
    }
    return current.ctx.get();
}

} // namespace

int encrypt_with_public_pem(const unsigned char* data, int length, unsigned char* out,
                            int outCapacity, const QString& pem) {
    kit::CryptoErrorScope clean;
    const std::shared_ptr<EVP_PKEY> key = rsaPublicKey(pem.toUtf8());
    if (!key) return -1;
    EVP_PKEY_CTX* ctx = encryptContext(key);
    if (!ctx) return -1;
    size_t outLen = 0;
    if (EVP_PKEY_encrypt(ctx, nullptr, &outLen, data, size_t(length)) <= 0) return -1;
    if (outLen > size_t(outCapacity)) return -1;
    if (EVP_PKEY_encrypt(ctx, out, &outLen, data, size_t(length)) <= 0) return -1;
    return int(outLen);
}



bool encrypt_text_with_public_pem(const QString& text, const QString& pem, QString* cipherBase64) {
    if (cipherBase64) *cipherBase64 = QString();
    const QByteArray bytes = cStringBytes(text);
    unsigned char buffer[1024];
    const int n = encrypt_with_public_pem(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          int(bytes.size()), buffer, int(sizeof buffer), pem);
    if (n < 0) return false;
    if (cipherBase64)
        *cipherBase64 = data_to_base64_text(QByteArray(reinterpret_cast<const char*>(buffer), n));
    return true;
}

QString data_to_base64_text(const QByteArray& data) {
    if (data.isEmpty()) return QStringLiteral("");
    kit::CryptoErrorScope clean;
    QByteArray out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(data.constData()),
                                  int(data.size()));
    out.truncate(n);
    return QString::fromLatin1(out);
}

QByteArray base64_text_to_data(const QString& text) {
    const QByteArray in = text.toUtf8();
    if (in.isEmpty()) return QByteArray("");
    // The block decoder wants whole groups of four and stops at nothing else.
    if (in.size() % 4 != 0) return {};
    kit::CryptoErrorScope clean;
    QByteArray out(3 * (in.size() / 4) + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(in.constData()),
                                  int(in.size()));
    if (n < 0) return {};
    int padding = 0;
    for (qsizetype i = in.size() - 1; i >= 0 && in[i] == '='; --i) ++padding;
    // "=" may only close the text, never stand inside it.
    const qsizetype firstPad = in.indexOf('=');
    if (padding > 2 || (firstPad >= 0 && firstPad < in.size() - padding)) return {};
    out.truncate(n - padding);
    return out;
}

bool verify_sha1_with_key_file(const unsigned char* message, int messageLength,
                               const unsigned char* signature, int signatureLength,
                               const QString& keyPath) {
    const QByteArray pem = readFile(keyPath);
    if (pem.isEmpty()) return false;
    kit::CryptoErrorScope clean;
    PKeyPtr key = publicKeyFromPem(pem);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return false;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(message, size_t(messageLength), digest);
    CtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) <= 0)
        return false;
    return EVP_PKEY_verify(ctx.get(), signature, size_t(signatureLength), digest, sizeof digest) == 1;
}

bool verify_text_signature(const QString& text, const QString& signatureBase64, const QString& keyPath) {
    const QByteArray bytes = text.toUtf8();
    const QByteArray signature = base64_text_to_data(signatureBase64);
    if (signature.isNull()) return false;
    return verify_sha1_with_key_file(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     int(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(signature.constData()),
                                     int(signature.size()), keyPath);
}

bool sign_sha1_with_key_file(const unsigned char* message, int messageLength,
                             unsigned char* signature, int signatureCapacity, int* signatureLength,
                             const QString& keyPath) {
    if (signatureLength) *signatureLength = 0;
    const QByteArray pem = readFile(keyPath);
    if (pem.isEmpty()) return false;
    kit::CryptoErrorScope clean;
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio) return false;
    PKeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>("")));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return false;
    CtxPtr check(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!check || EVP_PKEY_private_check(check.get()) != 1) return false;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(message, size_t(messageLength), digest);
    CtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) <= 0)
        return false;
    size_t len = 0;
    if (EVP_PKEY_sign(ctx.get(), nullptr, &len, digest, sizeof digest) <= 0) return false;
    if (len > size_t(signatureCapacity)) return false;
    if (EVP_PKEY_sign(ctx.get(), signature, &len, digest, sizeof digest) <= 0) return false;
    if (signatureLength) *signatureLength = int(len);
    return true;
}

} // namespace net
