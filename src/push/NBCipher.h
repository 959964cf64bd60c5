#pragma once
// Body encryption of push frames: AES-256 in ECB mode with PKCS#7 padding,
// carried as padded standard Base64. The key is the "pushAESKey" setting, whose
// 32 ASCII bytes are the key itself.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class NBCipher {
public:
    // The key from the settings.
    static QByteArray key();

    // Ciphertext of `plain`; empty optional when the key is not 32 bytes or
    // the cipher fails.
    static std::optional<QByteArray> encrypt(const QByteArray& plain, const QByteArray& key);
    static std::optional<QByteArray> decrypt(const QByteArray& cipher, const QByteArray& key);

    // Base64 with padding, no line breaks.
    static QByteArray base64Encode(const QByteArray& bytes);
    // Strict: the standard alphabet with its padding; anything else fails.
    static std::optional<QByteArray> base64Decode(const QByteArray& text);

    // The same two steps into a buffer the caller keeps between frames (its
    // capacity is reused); false, with `out` unspecified, on failure.
    static bool base64DecodeInto(QByteArrayView text, QByteArray& out);
    static bool decryptInto(QByteArrayView cipher, const QByteArray& key, QByteArray& out);
};
