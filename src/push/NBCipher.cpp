#include "NBCipher.h"

#include "kit/foundation/Bundle.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

constexpr int kKeyLength = 32;

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A cipher context with its key schedule, kept per thread and direction for
// the key used last: frames of one connection share one key.
struct KeyedContext {
    QByteArray key;
    CtxPtr ctx{nullptr, &EVP_CIPHER_CTX_free};
};

EVP_CIPHER_CTX* contextFor(const QByteArray& key, bool encrypting) {
    thread_local KeyedContext contexts[2];
    KeyedContext& c = contexts[encrypting ? 1 : 0];
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (c.ctx && c.key == key) {
        // Same key: only the running state starts again.
        if (EVP_CipherInit_ex(c.ctx.get(), nullptr, nullptr, nullptr, nullptr, encrypting ? 1 : 0) == 1)
            return c.ctx.get();
    }
    c.key.clear();
    if (!c.ctx) c.ctx.reset(EVP_CIPHER_CTX_new());
    if (!c.ctx) return nullptr;
    if (EVP_CipherInit_ex(c.ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1) {
        c.ctx.reset();
        return nullptr;
    }
    EVP_CIPHER_CTX_set_padding(c.ctx.get(), 1);
    c.key = key;
    return c.ctx.get();
}

std::optional<QByteArray> run(const QByteArray& in, const QByteArray& key, bool encrypting) {
    if (key.size() != kKeyLength) return std::nullopt;
    EVP_CIPHER_CTX* ctx = contextFor(key, encrypting);
    if (!ctx) return std::nullopt;
    QByteArray out(in.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, outBytes, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx, outBytes + written, &tail) != 1) return std::nullopt;
    out.resize(written + tail);
    return out;
}

} // namespace

QByteArray NBCipher::key() {
    return kit::Settings::string(QStringLiteral("pushAESKey")).toLatin1();
}

std::optional<QByteArray> NBCipher::encrypt(const QByteArray& plain, const QByteArray& key) {
    return run(plain, key, true);
}

std::optional<QByteArray> NBCipher::decrypt(const QByteArray& cipher, const QByteArray& key) {
    if (cipher.isEmpty() || cipher.size() % 16 != 0) return std::nullopt;
    return run(cipher, key, false);
}

QByteArray NBCipher::base64Encode(const QByteArray& bytes) { return bytes.toBase64(); }

std::optional<QByteArray> NBCipher::base64Decode(const QByteArray& text) {
    if (text.isEmpty() || text.size() % 4 != 0) return std::nullopt;
    static const auto alphabet = [] {
        std::array<bool, 256> ok{};
        for (unsigned char c : QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
            ok[c] = true;
        return ok;
    }();
    for (char c : text)
        if (!alphabet[static_cast<unsigned char>(c)]) return std::nullopt;
    // Padding only at the end, at most two characters.
    const qsizetype firstPad = text.indexOf('=');
    if (firstPad >= 0) {
        if (firstPad < text.size() - 2) return std::nullopt;
        for (qsizetype i = firstPad; i < text.size(); ++i)
            if (text[i] != '=') return std::nullopt;
    }
    // The text is clean standard Base64 now: the block decoder takes it
    // whole, and the padding it turns into zero bytes is cut off again.
    QByteArray out(3 * (text.size() / 4), Qt::Uninitialized);
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
    if (n < 0) return std::nullopt;
    const qsizetype padding = firstPad >= 0 ? text.size() - firstPad : 0;
    out.truncate(n - padding);
    return out;
}
