/*
 * Reads the test key files from the directory named in TEST_CERTS_DIR, brings the public key into
 * its stored form and decrypts with the private key through OpenSSL. A signature is read by
 * decoding its Base64 text and decrypting the bytes. A file that cannot be opened or a failed
 * decryption yields a null value, not an exception, so callers have to check for it.
 */
#include "TestKeys.h"

#include "kit/foundation/Bundle.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace coretest {

QString certsDir() { return qEnvironmentVariable("TEST_CERTS_DIR"); }
QString certPath(const QString& name) { return certsDir() + "/" + name; }

QString backendPublicKeyStored() {
    QFile f(certPath("backend_public.b64"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The file's closing line break is trimmed first, or it would end up in the last piece.
    const QString oneLine = QString::fromLatin1(f.readAll()).trimmed();
    QStringList lines;
    // Cuts pieces of 64 characters; the last may be shorter, so 200 characters would give 64, 64,
    // 64 and 8.
    for (int i = 0; i < oneLine.size(); i += 64) lines << oneLine.mid(i, 64);
    return lines.join(u'\r');
}

void installBackendKey() {
    kit::Settings::set("backendPublicKey", backendPublicKeyStored());
}

QByteArray decryptWithBackendKey(const QByteArray& cipher) {
    QFile f(certPath("backend_private.pem"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = f.readAll();
    // The BIO reads straight from pem's memory without copying it, so pem has to outlive it.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) return {};
    QByteArray out;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    size_t len = 0;
    // The first decrypt call has no output buffer and only sets len to the largest size the plain
    // text can have.
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &len,
                            reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size())) > 0) {
        out.resize(qsizetype(len));
        // The second call writes the text and sets len to its true length, so the buffer is cut to
        // that afterwards.
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size())) > 0)
            out.truncate(qsizetype(len));
        else
            out = QByteArray();
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

} // namespace coretest

namespace coretest {

QString signedDigest(const QString& signHeader) {
    const QByteArray plain = decryptWithBackendKey(QByteArray::fromBase64(signHeader.toLatin1()));
    // Tests for null, not for empty, because null is what marks a failed decryption.
    return plain.isNull() ? QString() : QString::fromLatin1(plain);
}

} // namespace coretest
