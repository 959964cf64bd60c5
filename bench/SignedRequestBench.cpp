// The client side of one signed request (the JSON body, its digest and the
// "sign" header encrypted with the back-end key) against its anchor, one
// RSA-1024 public encryption of the same digest with a key already read.

#include "BenchRatios.h"

#include "net/Encoding.h"
#include "net/RSADataEncypter.h"
#include "net/VantoroHttpClient.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

// Gives an empty string when the file does not open; each benchmark then reports that as its own
// error, one through an empty sign, the other through a key that does not read.
QString backendKey() {
    QFile f(QStringLiteral(BENCH_CERTS_DIR "/backend_public.b64"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

// QVariantMap keeps its keys sorted, so iteration runs date, deptId, doctorId, hospitalId, pageNo,
// pageSize, whatever the order here.
const QVariantMap kParameters{{"hospitalId", "1001"}, {"deptId", "20417"}, {"doctorId", "88123"},
                              {"date", "2026-03-02"}, {"pageNo", 1}, {"pageSize", 20}};

void BM_SignedRequestClientSide(benchmark::State& state) {
    // Stored once ahead of the loop, so reading the key file is not timed; getEncryptSign is
    // handed only the body.
    kit::Settings::set(QStringLiteral("backendPublicKey"), backendKey());
    for (auto _ : state) {
        const QByteArray body = kit::json::serialize(kParameters);
        const QString sign = net::VantoroHttpClient::getEncryptSign(QString::fromUtf8(body));
        if (sign.isEmpty()) {
            state.SkipWithError("no sign: the back-end key is missing");
            break;
        }
        benchmark::DoNotOptimize(sign);
    }
}
BENCHMARK(BM_SignedRequestClientSide);

void BM_OneRsa1024Encrypt(benchmark::State& state) {
    const QByteArray pem = net::RSADataEncypter::formatPublicKey(backendKey()).toUtf8();
    // The BIO reads pem's bytes in place without copying them, so pem must outlive it.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_PKEY_CTX* ctx = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    // A key that did not parse leaves ctx null, and the short-circuit then skips both OpenSSL
    // calls.
    if (!ctx || EVP_PKEY_encrypt_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0) {
        state.SkipWithError("the back-end key does not read");
        return;
    }
    // Computed outside the loop so that only the encryption is timed. 32 hex characters fit one
    // block: PKCS#1 padding leaves 128 - 11 = 117 bytes with a 1024-bit key.
    const QByteArray digest = net::Encoding::MD5(QStringLiteral("{}_")).toLower().toLatin1();
    unsigned char out[512];
    for (auto _ : state) {
        // In and out: the buffer's capacity going in, the bytes written (128 for this key size)
        // coming back, hence the reset each time.
        size_t outLen = sizeof out;
        EVP_PKEY_encrypt(ctx, out, &outLen, reinterpret_cast<const unsigned char*>(digest.constData()),
                         size_t(digest.size()));
        benchmark::DoNotOptimize(out);
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
}
BENCHMARK(BM_OneRsa1024Encrypt);

// Initialised before main runs, so the pair is registered by the time runWithRatios is called.
const bool kRatio = bench::addRatio("BM_SignedRequestClientSide", "BM_OneRsa1024Encrypt");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;   // the login session's files, none signed in
    kit::Bundle::setDataDirectory(data.path());
    return bench::runWithRatios(argc, argv);
}
