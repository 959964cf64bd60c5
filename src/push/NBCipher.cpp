#include "NBCipher.h"

#include "kit/foundation/Bundle.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kKeyLength = 32;

std::optional<QByteArray> run(const QByteArray& in, const QByteArray& key, bool encrypting) {
    if (key.size() != kKeyLength) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    QByteArray out(in.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &tail) != 1) return std::nullopt;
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
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok) return std::nullopt;
    }
    // Padding only at the end, at most two characters.
    const qsizetype firstPad = text.indexOf('=');
    if (firstPad >= 0) {
        if (firstPad < text.size() - 2) return std::nullopt;
        for (qsizetype i = firstPad; i < text.size(); ++i)
            if (text[i] != '=') return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
    return result.decoded;
}
