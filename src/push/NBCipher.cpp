#include "NBCipher.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/CryptoErrors.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

constexpr int kKeyLength = 32;

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A cipher context with its key schedule, kept per thread and direction for
// the key used last: frames of one connection share one key. Encryption lets
// the cipher pad and starts its running state again for each text.
// Decryption runs with the cipher's padding off, which in ECB leaves nothing
// between whole blocks, so it needs no restart; its caller checks the padding.
struct KeyedContext {
    QByteArray key;
    CtxPtr ctx{nullptr, &EVP_CIPHER_CTX_free};
};

KeyedContext& keptContext(bool encrypting) {
    thread_local KeyedContext contexts[2];
    return contexts[encrypting ? 1 : 0];
}

EVP_CIPHER_CTX* contextFor(const QByteArray& key, bool encrypting) {
    KeyedContext& c = keptContext(encrypting);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (c.ctx && c.key == key) {
        if (!encrypting) return c.ctx.get();
        // Same key: only the running state starts again.
        if (EVP_CipherInit_ex(c.ctx.get(), nullptr, nullptr, nullptr, nullptr, 1) == 1) return c.ctx.get();
    }
    c.key.clear();
    if (!c.ctx) c.ctx.reset(EVP_CIPHER_CTX_new());
    if (!c.ctx) {
        kit::clearCryptoErrors();
        return nullptr;
    }
    if (EVP_CipherInit_ex(c.ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1) {
        kit::clearCryptoErrors();
        c.ctx.reset();
        return nullptr;
    }
    EVP_CIPHER_CTX_set_padding(c.ctx.get(), encrypting ? 1 : 0);
    c.key = key;
    return c.ctx.get();
}

std::optional<QByteArray> encryptPadded(const QByteArray& in, const QByteArray& key) {
    if (key.size() != kKeyLength) return std::nullopt;
    EVP_CIPHER_CTX* ctx = contextFor(key, true);
    if (!ctx) return std::nullopt;
    QByteArray out(in.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, outBytes, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) != 1
        || EVP_CipherFinal_ex(ctx, outBytes + written, &tail) != 1) {
        kit::clearCryptoErrors();
        return std::nullopt;
    }
    out.resize(written + tail);
    return out;
}

} // namespace

QByteArray NBCipher::key() {
    return kit::Settings::string(QStringLiteral("pushAESKey")).toLatin1();
}

std::optional<QByteArray> NBCipher::encrypt(const QByteArray& plain, const QByteArray& key) {
    return encryptPadded(plain, key);
}

std::optional<QByteArray> NBCipher::decrypt(const QByteArray& cipher, const QByteArray& key) {
    QByteArray out;
    if (!decryptInto(cipher, key, out)) return std::nullopt;
    return out;
}

bool NBCipher::decryptInto(QByteArrayView cipher, const QByteArray& key, QByteArray& out) {
    if (cipher.isEmpty() || cipher.size() % 16 != 0 || key.size() != kKeyLength) return false;
    EVP_CIPHER_CTX* ctx = contextFor(key, false);
    if (!ctx) return false;
    out.resize(cipher.size());
    int written = 0;
    if (EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(cipher.data()), int(cipher.size())) != 1 ||
        written != int(cipher.size())) {
        // Whatever state the failure left, the next body starts afresh.
        kit::clearCryptoErrors();
        keptContext(false) = KeyedContext();
        return false;
    }
    // PKCS#7: the last byte says how many bytes of padding there are (1 to
    // 16), and each of them holds that value.
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.constData());
    const unsigned pad = bytes[written - 1];
    if (pad == 0 || pad > 16) return false;
    for (int i = written - int(pad); i < written; ++i)
        if (bytes[i] != pad) return false;
    out.truncate(written - int(pad));
    return true;
}

QByteArray NBCipher::base64Encode(const QByteArray& bytes) { return bytes.toBase64(); }

std::optional<QByteArray> NBCipher::base64Decode(const QByteArray& text) {
    QByteArray out;
    if (!base64DecodeInto(text, out)) return std::nullopt;
    return out;
}

bool NBCipher::base64DecodeInto(QByteArrayView text, QByteArray& out) {
    if (text.isEmpty() || text.size() % 4 != 0) return false;
    // Each character's six bits; 0x40 marks the padding, 0x80 anything
    // outside the standard alphabet.
    static const auto sextets = [] {
        std::array<unsigned char, 256> table;
        table.fill(0x80);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (unsigned char i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
        table['='] = 0x40;
        return table;
    }();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    // Padding only at the end, at most two characters.
    const qsizetype padding = in[n - 1] == '=' ? (in[n - 2] == '=' ? 2 : 1) : 0;
    out.resize(3 * (n / 4));
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    unsigned char seen = 0;
    const qsizetype whole = n - (padding ? 4 : 0);
    for (qsizetype i = 0; i < whole; i += 4) {
        const unsigned char a = sextets[in[i]], b = sextets[in[i + 1]], c = sextets[in[i + 2]], d = sextets[in[i + 3]];
        seen |= a | b | c | d;
        const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    // Any padding or foreign character in the whole groups fails.
    if (seen & 0xC0) return false;
    if (padding) {
        const unsigned char a = sextets[in[whole]], b = sextets[in[whole + 1]];
        const unsigned char c = padding == 2 ? 0 : sextets[in[whole + 2]];
        if ((a | b | c) & 0xC0) return false;
        *o++ = static_cast<unsigned char>((a << 2) | (b >> 4));
        if (padding == 1) *o++ = static_cast<unsigned char>((b << 4) | (c >> 2));
    }
    out.truncate(o - reinterpret_cast<unsigned char*>(out.data()));
    return true;
}
