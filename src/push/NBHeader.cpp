/*
 * Turns the 15 header bytes of a frame into fields and back. Reading and writing share one fixed
 * order of offsets, so a change to the layout has to be made in both readFrom and headerBytes. The
 * flag fields keep their wire bit positions in memory, which lets them be compared with the enums
 * and merged without shifting.
 */
#include "NBHeader.h"

std::uint32_t NBHeader::readUInt32(QByteArrayView data, qsizetype offset) {
    // The bytes are read as unsigned, since a signed char of 0x80 or more would spread its sign
    // into the higher bits. Nothing checks the range here: the caller guarantees four bytes from
    // offset. 00 00 01 2C gives 300.
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint16_t NBHeader::readUInt16(QByteArrayView data, qsizetype offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return std::uint16_t((p[0] << 8) | p[1]);
}

void NBHeader::appendUInt32(QByteArray& out, std::uint32_t v) {
    out.append(char((v >> 24) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void NBHeader::appendUInt16(QByteArray& out, std::uint16_t v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

std::shared_ptr<NBHeader> NBHeader::headerWithData(const QByteArray& data) {
    auto header = std::make_shared<NBHeader>();
    if (!header->readFrom(data)) return nullptr;
    return header;
}

bool NBHeader::readFrom(QByteArrayView data) {
    // The size is the only thing tested; both lengths are stored as sent, so whoever slices a body
    // by them has to compare them with the data first.
    if (data.size() < kHeaderLength) return false;
    m_messageLength = readUInt32(data, 0);
    m_headerLength = readUInt16(data, 4);
    m_protocolVersion = readUInt16(data, 6);
    m_messageType = readUInt16(data, 8);
    m_messageId = readUInt32(data, 10);
    const auto flags = std::uint8_t(data[14]);
    // The masks leave each part in place: 0x70 gives level 0x40, type 0x20 and encryption 0x10.
    m_qosLevel = flags & 0xC0;
    m_qaType = flags & 0x20;
    m_encryptType = flags & 0x1E;
    return true;
}

std::shared_ptr<NBHeader> NBHeader::ackPacket() {
    auto ack = std::make_shared<NBHeader>();
    ack->setMessageType(NBMessageType::Ack);
    ack->setQaType(NBPacketTypeA);
    return ack;
}

QByteArray NBHeader::headerBytes(std::uint32_t messageLength) const {
    QByteArray out;
    out.reserve(kHeaderLength);
    appendUInt32(out, messageLength);
    appendUInt16(out, std::uint16_t(kHeaderLength));   // the writer always writes 15 header bytes
    appendUInt16(out, m_protocolVersion);
    appendUInt16(out, m_messageType);
    appendUInt32(out, m_messageId);
    out.append(char((m_qosLevel | m_qaType | m_encryptType) & 0xFE));
    return out;
}

QByteArray NBHeader::streamData() const { return headerBytes(m_messageLength); }

QString NBHeader::description() const {
    const QString qa = m_qaType == NBPacketTypeA ? QStringLiteral("NBPacketTypeA") : QStringLiteral("NBPacketTypeQ");
    QString qos;
    // Any level other than 0 and 0x40 is shown as level 2, including 0xC0.
    if (m_qosLevel == 0) qos = QStringLiteral("NBQosLevel0");
    else if (m_qosLevel == NBQosLevel1) qos = QStringLiteral("NBQosLevel1");
    else qos = QStringLiteral("NBQosLevel2");
    const QString enc = m_encryptType == 0 ? QStringLiteral("NBEncryptTypeNone") : QStringLiteral("NBEncryptTypeAES");
    return QStringLiteral("[id]: %1\n[type]: %2\n[qaType]: %3\n[qosLevel]: %4\n[encryptType]: %5\n"
                          "[headerLength]: %6\n[messageLength]: %7")
        .arg(m_messageId)
        .arg(m_messageType)
        .arg(qa, qos, enc)
        .arg(m_headerLength)
        .arg(m_messageLength);
}
