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
    auto packet = std::make_shared<NBPacket>();
    if (!packet->readFrom(data)) return nullptr;
    const std::uint32_t messageLength = packet->messageLength();
    if (messageLength == 0 || std::uint64_t(data.size()) < messageLength) return packet;
    if (packet->headerLength() > messageLength) return nullptr;

    QByteArray body = data.mid(packet->headerLength(), qsizetype(messageLength - packet->headerLength()));
    if (body.isEmpty()) return packet;

    if (packet->encryptType() == NBEncryptTypeAES) {
        if (auto decoded = NBCipher::base64Decode(body)) body = *decoded;
        auto plain = NBCipher::decrypt(body, NBCipher::key());
        if (!plain) {
            nb::debugLog(QStringLiteral("Error: %1").arg(QStringLiteral("body does not decrypt")));
            return packet;
        }
        body = *plain;
    }
    auto text = decodeUtf8(body);
    if (!text) return packet;
    packet->setMessageText(*text, body);
    return packet;
}

QList<std::shared_ptr<NBPacket>> NBPacket::parsePacketFromData(const QByteArray& data) {
    QList<std::shared_ptr<NBPacket>> packets;
    qsizetype offset = 0;
    while (data.size() - offset >= kHeaderLength) {
        const std::uint32_t length = readUInt32(data, offset);
        if (length < std::uint32_t(kHeaderLength) || std::uint64_t(length) > std::uint64_t(data.size() - offset))
            break;
        if (auto packet = packetWithData(data.mid(offset, qsizetype(length)))) packets.append(packet);
        offset += qsizetype(length);
    }
    return packets;
}

struct NBPacket::Body {
    std::once_flag read;
    QByteArray utf8;   // the text to read, until it is read
    std::optional<QVariantMap> dict;
    std::optional<QVariantList> array;
};

void NBPacket::clearBody() {
    m_message = QString();
    m_body.reset();
}

const NBPacket::Body* NBPacket::readBody() const {
    if (!m_body) return nullptr;
    Body* body = m_body.get();
    std::call_once(body->read, [body] {
        kit::json::ParseError error;
        auto parsed = kit::json::parse(body->utf8, &error);
        body->utf8 = QByteArray();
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
    m_message = text;
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(utf8.size());
    m_body = std::make_shared<Body>();
    m_body->utf8 = utf8;
}

void NBPacket::setMessageDict(const std::optional<QVariantMap>& dict) {
    if (!dict) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*dict);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_message = QString::fromUtf8(json);
    m_body = std::make_shared<Body>();
    std::call_once(m_body->read, [&] { m_body->dict = *dict; });
}

void NBPacket::setMessageArray(const std::optional<QVariantList>& array) {
    if (!array) {
        clearBody();
        return;
    }
    const QByteArray json = kit::json::serialize(*array);
    m_messageLength = std::uint32_t(m_headerLength) + std::uint32_t(json.size());
    m_message = QString::fromUtf8(json);
    m_body = std::make_shared<Body>();
    std::call_once(m_body->read, [&] { m_body->array = *array; });
}

QByteArray NBPacket::streamData() const {
    QByteArray body;
    if (!m_message.isEmpty()) {
        body = m_message.toUtf8();
        if (m_encryptType == NBEncryptTypeAES) {
            if (auto cipher = NBCipher::encrypt(body, NBCipher::key())) body = NBCipher::base64Encode(*cipher);
        }
    }
    QByteArray out = headerBytes(std::uint32_t(kHeaderLength) + std::uint32_t(body.size()));
    out.append(body);
    return out;
}

QString NBPacket::description() const {
    return QStringLiteral("%1\n[message]: %2\n").arg(NBHeader::description(), m_message);
}
