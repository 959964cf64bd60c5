#include "NBPacket.h"

#include "NBCipher.h"
#include "NBDebugLog.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QStringDecoder>

namespace {

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

std::shared_ptr<NBPacket> NBPacket::packetWithData(const QByteArray& data) {
    return packetWithData(QByteArrayView(data), NBCipher::key());
}

std::shared_ptr<NBPacket> NBPacket::packetWithData(QByteArrayView data, const QByteArray& key) {
    auto packet = std::make_shared<NBPacket>();
    if (!packet->readFrom(data)) return nullptr;
    const std::uint32_t messageLength = packet->messageLength();
    if (messageLength == 0 || std::uint64_t(data.size()) < messageLength) return packet;
    if (packet->headerLength() > messageLength) return nullptr;

    const QByteArrayView body = data.sliced(packet->headerLength(), qsizetype(messageLength - packet->headerLength()));
    if (body.isEmpty()) return packet;

    QByteArray plain;
    if (packet->encryptType() == NBEncryptTypeAES) {
        // The Base64 step goes through a buffer this thread keeps; the
        // plain text gets the one allocation the packet keeps.
        thread_local QByteArray decoded;
        QByteArrayView cipher = body;
        if (NBCipher::base64DecodeInto(body, decoded)) cipher = decoded;
        if (!NBCipher::decryptInto(cipher, key, plain)) {
            nb::debugLog(QStringLiteral("Error: %1").arg(QStringLiteral("body does not decrypt")));
            return packet;
        }
    } else {
        plain = body.toByteArray();
    }
    if (plain.isEmpty() || !QByteArrayView(plain).isValidUtf8()) return packet;
    if (plain.startsWith("\xEF\xBB\xBF")) {
        // The decoder drops a leading byte-order mark, which may leave no text.
        auto text = decodeUtf8(plain);
        if (text) packet->setMessageText(*text, plain);
        return packet;
    }
    packet->setReceivedText(std::move(plain));
    return packet;
}

QList<std::shared_ptr<NBPacket>> NBPacket::parsePacketFromData(const QByteArray& data) {
    QList<std::shared_ptr<NBPacket>> packets;
    const QByteArray key = NBCipher::key();
    qsizetype offset = 0;
    while (data.size() - offset >= kHeaderLength) {
        const std::uint32_t length = readUInt32(data, offset);
        if (length < std::uint32_t(kHeaderLength) || std::uint64_t(length) > std::uint64_t(data.size() - offset))
            break;
        if (auto packet = packetWithData(QByteArrayView(data).sliced(offset, qsizetype(length)), key))
            packets.append(packet);
        offset += qsizetype(length);
    }
    return packets;
}

struct NBPacket::Body {
    QByteArray utf8;   // valid UTF-8, never empty
    std::once_flag decoded;
    QString text;
    std::once_flag read;
    std::optional<QVariantMap> dict;
    std::optional<QVariantList> array;
};

void NBPacket::clearBody() { m_body.reset(); }

const QString& NBPacket::message() const {
    static const QString none;
    if (!m_body) return none;
    Body* body = m_body.get();
    std::call_once(body->decoded, [body] { body->text = decodeUtf8(body->utf8).value_or(QString()); });
    return body->text;
}

const NBPacket::Body* NBPacket::readBody() const {
    if (!m_body) return nullptr;
    Body* body = m_body.get();
    std::call_once(body->read, [body] {
        kit::json::ParseError error;
        auto parsed = kit::json::parse(body->utf8, &error);
        if (!parsed) {
            nb::debugLog([&] { return QStringLiteral("Error: %1").arg(error.message); });
            return;
        }
        if (kit::isMap(*parsed)) body->dict = parsed->toMap();
        else if (kit::isList(*parsed)) body->array = parsed->toList();
    });
    return body;
}

const std::optional<QVariantMap>& NBPacket::messageDict() const {
    static const std::optional<QVariantMap> none;
    const Body* body = readBody();
    return body ? body->dict : none;
}

const std::optional<QVariantList>& NBPacket::messageArray() const {
    static const std::optional<QVariantList> none;
    const Body* body = readBody();
    return body ? body->array : none;
}

void NBPacket::setMessage(const QString& text) {
    if (text.isEmpty()) {
        clearBody();
        return;
    }
    setMessageText(text, text.toUtf8());
}

void NBPacket::setMessageText(const QString& text, const QByteArray& utf8) {
    if (text.isEmpty()) {
        clearBody();
        return;
    }
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(utf8.size());
    m_body = std::make_shared<Body>();
    m_body->utf8 = utf8;
    std::call_once(m_body->decoded, [&] { m_body->text = text; });
}

void NBPacket::setReceivedText(QByteArray utf8) {
    // Checked by the reader: valid UTF-8 without a byte-order mark, so its
    // text is never empty.
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(utf8.size());
    m_body = std::make_shared<Body>();
    m_body->utf8 = std::move(utf8);
}

void NBPacket::setMessageDict(const std::optional<QVariantMap>& dict) {
    if (!dict) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*dict);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_body = std::make_shared<Body>();
    m_body->utf8 = json;
    std::call_once(m_body->read, [&] { m_body->dict = *dict; });
}

void NBPacket::setMessageArray(const std::optional<QVariantList>& array) {
    if (!array) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*array);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_body = std::make_shared<Body>();
    m_body->utf8 = json;
    std::call_once(m_body->read, [&] { m_body->array = *array; });
}

QByteArray NBPacket::streamData() const {
    QByteArray body;
    if (!message().isEmpty()) {
        body = message().toUtf8();
        if (m_encryptType == NBEncryptTypeAES) {
            if (auto cipher = NBCipher::encrypt(body, NBCipher::key())) body = NBCipher::base64Encode(*cipher);
        }
    }
    QByteArray out = headerBytes(std::uint32_t(kHeaderLength) + std::uint32_t(body.size()));
    out.append(body);
    return out;
}

QString NBPacket::description() const {
    return QStringLiteral("%1\n[message]: %2\n").arg(NBHeader::description(), message());
}
