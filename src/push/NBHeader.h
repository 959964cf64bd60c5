#pragma once
// The 15-byte header of a push frame, and the base of packets and beats.
//
// Wire layout, every integer big-endian:
//   0 messageLength (4)  4 headerLength (2)  6 protocolVersion (2)
//   8 messageType (2)   10 messageId (4)    14 flags (1)
// The flags byte holds qosLevel (0xC0), qaType (0x20) and encryptType (0x1E)
// in their bit positions; bit 0 carries nothing.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

enum NBQosLevel : std::uint8_t {
    NBQosLevel0 = 0x00,
    NBQosLevel1 = 0x40,
    NBQosLevel2 = 0x80,
};

enum NBPacketType : std::uint8_t {
    NBPacketTypeQ = 0x00,
    NBPacketTypeA = 0x20,
};

enum NBEncryptType : std::uint8_t {
    NBEncryptTypeNone = 0x00,
    NBEncryptTypeAES = 0x10,
};

namespace NBMessageType {
constexpr std::uint16_t Ack = 1;
constexpr std::uint16_t Common = 100;
} // namespace NBMessageType

class NBHeader {
public:
    static constexpr int kHeaderLength = 15;

    NBHeader() = default;
    virtual ~NBHeader() = default;

    // A header read from the first 15 bytes; null when fewer are given.
    static std::shared_ptr<NBHeader> headerWithData(const QByteArray& data);
    // Reads the header fields from `data`; false (fields untouched) when it
    // holds fewer than 15 bytes.
    bool readFrom(QByteArrayView data);

    // A new acknowledgement header (type 1, answer); the caller sets the id.
    static std::shared_ptr<NBHeader> ackPacket();

    // The bytes that go on the wire: the 15 header bytes for a header.
    virtual QByteArray streamData() const;
    virtual QString description() const;

    bool isAck() const { return m_messageType == NBMessageType::Ack; }

    std::uint32_t messageLength() const { return m_messageLength; }
    void setMessageLength(std::uint32_t v) { m_messageLength = v; }
    std::uint16_t headerLength() const { return m_headerLength; }
    void setHeaderLength(std::uint16_t v) { m_headerLength = v; }
    std::uint16_t protocolVersion() const { return m_protocolVersion; }
    void setProtocolVersion(std::uint16_t v) { m_protocolVersion = v; }
    std::uint16_t messageType() const { return m_messageType; }
    void setMessageType(std::uint16_t v) { m_messageType = v; }
    std::uint32_t messageId() const { return m_messageId; }
    void setMessageId(std::uint32_t v) { m_messageId = v; }
    std::uint8_t qosLevel() const { return m_qosLevel; }
    void setQosLevel(std::uint8_t v) { m_qosLevel = v; }
    std::uint8_t qaType() const { return m_qaType; }
    void setQaType(std::uint8_t v) { m_qaType = v; }
    std::uint8_t encryptType() const { return m_encryptType; }
    void setEncryptType(std::uint8_t v) { m_encryptType = v; }

    // Big-endian helpers shared by the reader.
    static std::uint32_t readUInt32(QByteArrayView data, qsizetype offset);
    static std::uint16_t readUInt16(QByteArrayView data, qsizetype offset);
    static void appendUInt32(QByteArray& out, std::uint32_t v);
    static void appendUInt16(QByteArray& out, std::uint16_t v);

protected:
    // The header bytes with a given messageLength.
    QByteArray headerBytes(std::uint32_t messageLength) const;

    std::uint32_t m_messageLength = kHeaderLength;
    std::uint16_t m_headerLength = kHeaderLength;
    std::uint16_t m_protocolVersion = 1;
    std::uint16_t m_messageType = 0;
    std::uint32_t m_messageId = 0;
    std::uint8_t m_qosLevel = 0;
    std::uint8_t m_qaType = 0;
    std::uint8_t m_encryptType = 0;
};
