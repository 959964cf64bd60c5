/*
 * Builds and reads the frames of the push protocol. make() serializes a value into the body and
 * json() reads it back, both going through the shared AES helper when the flags say so. The body
 * is held in its wire form, so encode() only puts the header in front of it, and the key is passed
 * in on each call rather than kept in the frame.
 */
#include "PushFrame.h"

#include "kit/foundation/CryptoErrors.h"
#include "kit/foundation/Json.h"

#include <QtEndian>
#include <openssl/evp.h>

namespace sandbox {

quint8 PushFrame::qos() const {
    const quint8 q = flags & kQosMask;
    return q == 0xC0 ? 0x80 : q;
}

QByteArray PushFrame::encode() const {
    QByteArray out(kHeaderLength, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    // The length counts the whole frame, itself included: a 10-byte body gives 25.
    qToBigEndian<quint32>(quint32(kHeaderLength + body.size()), p);
    qToBigEndian<quint16>(kHeaderLength, p + 4);
    qToBigEndian<quint16>(protocolVersion, p + 6);
    qToBigEndian<quint16>(messageType, p + 8);
    qToBigEndian<quint32>(messageId, p + 10);
    // The lowest bit belongs to none of the qos, answer and encrypt masks and goes out as 0: flags
    // 0x41 are written as 0x40.
    p[14] = flags & 0xFE;
    out += body;
    return out;
}

QByteArray PushFrame::beat() { return QByteArray("\x00\x00\x00\x04", 4); }

PushFrame PushFrame::ack(quint32 messageId) {
    PushFrame f;
    f.messageType = kAckType;
    f.messageId = messageId;
    // The qos bits stay 0, below the 0x40 at which PushConnection acknowledges, so an ack asks for
    // no ack in return.
    f.flags = kAnswer;
    return f;
}

PushFrame PushFrame::make(quint16 type, quint32 id, const QVariant& body, quint8 flags,
                          const QByteArray& aesKey) {
    PushFrame f;
    f.messageType = type;
    f.messageId = id;
    f.flags = flags;
    if (body.isValid()) {
        f.body = kit::json::serialize(body);
        if (f.isEncrypted()) f.body = encrypt(f.body, aesKey).value_or(QByteArray());
    }
    return f;
}

std::optional<QVariant> PushFrame::json(const QByteArray& aesKey) const {
    if (body.isEmpty()) return std::nullopt;
    QByteArray text = body;
    if (isEncrypted()) {
        const auto plain = decrypt(body, aesKey);
        if (!plain) return std::nullopt;
        text = *plain;
    }
    return kit::json::parse(text);
}

namespace {

std::optional<QByteArray> aes(bool encrypting, const QByteArray& in, const QByteArray& key) {
    if (key.size() != 32) return std::nullopt;
    kit::CryptoErrorScope clean;   // a frame that does not decrypt fails it alone
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return std::nullopt;
    // Padding always adds 1 to 16 bytes, so 16 bytes of text encrypt to 32; the spare room covers
    // that, and truncate() cuts the rest.
    QByteArray out(in.size() + 32, Qt::Uninitialized);
    int n1 = 0, n2 = 0;
    const bool ok =
        EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encrypting ? 1 : 0) == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                            reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    out.truncate(n1 + n2);
    return out;
}

} // namespace

std::optional<QByteArray> PushFrame::encrypt(const QByteArray& plain, const QByteArray& key) {
    const auto cipher = aes(true, plain, key);
    if (!cipher) return std::nullopt;
    return cipher->toBase64();
}

std::optional<QByteArray> PushFrame::decrypt(const QByteArray& base64, const QByteArray& key) {
    // With this option a stray character fails the whole body; by default Qt would skip it and
    // decode the remainder.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return aes(false, decoded.decoded, key);
}

} // namespace sandbox
