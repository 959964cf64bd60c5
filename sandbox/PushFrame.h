#pragma once
// One frame of the push protocol: a 15-byte big-endian header
// (messageLength 4, headerLength 2, protocolVersion 2, messageType 2,
// messageId 4, flags 1) and an optional body holding the compact JSON text
// of one object or array, plain or AES-256-ECB + Base64 (encryptType 0x10).
// A beat is the 4 bytes 00 00 00 04 with nothing after them.

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace sandbox {

struct PushFrame {
    static constexpr quint16 kHeaderLength = 15;
    static constexpr quint32 kBeatLength = 4;
    static constexpr quint8 kQosMask = 0xC0;
    static constexpr quint8 kAnswer = 0x20;
    static constexpr quint8 kEncryptMask = 0x1E;
    static constexpr quint8 kEncryptAes = 0x10;
    static constexpr quint16 kAckType = 1;

    quint16 headerLength = kHeaderLength;   // as read; always 15 when written
    quint16 protocolVersion = 1;
    quint16 messageType = 0;
    quint32 messageId = 0;
    quint8 flags = 0;
    QByteArray body;                        // as on the wire (Base64 text when encrypted)

    // 0x00, 0x40 or 0x80 (0xC0 reads as 0x80).
    quint8 qos() const;
    bool isAnswer() const { return flags & kAnswer; }
    bool isEncrypted() const { return (flags & kEncryptMask) == kEncryptAes; }

    QByteArray encode() const;
    static QByteArray beat();
    static PushFrame ack(quint32 messageId);
    // A frame with `body` as compact JSON (none for an invalid QVariant),
    // encrypted with `aesKey` when flags carry encryptType 0x10.
    static PushFrame make(quint16 type, quint32 id, const QVariant& body, quint8 flags = 0,
                          const QByteArray& aesKey = {});
    // The body's JSON value, decrypted with `aesKey` when the frame is
    // encrypted; nothing when there is no body or it does not read.
    std::optional<QVariant> json(const QByteArray& aesKey = {}) const;

    // AES-256-ECB, PKCS#7, no IV, Base64 with padding; key = 32 ASCII bytes.
    static std::optional<QByteArray> encrypt(const QByteArray& plain, const QByteArray& key);
    static std::optional<QByteArray> decrypt(const QByteArray& base64, const QByteArray& key);
};

} // namespace sandbox
