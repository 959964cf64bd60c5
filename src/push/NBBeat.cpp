/*
 * Builds and recognises the beat, a header with message length 4 and header length 0, of which
 * only the length is written out.
 */
#include "NBBeat.h"

NBBeat::NBBeat() {
    m_messageLength = 4;
    m_headerLength = 0;
    m_protocolVersion = 0;
    m_messageType = 0;
    m_qosLevel = 0;
    m_encryptType = 0;
}

std::shared_ptr<NBBeat> NBBeat::beatPacket() { return std::make_shared<NBBeat>(); }

bool NBBeat::isBeatPacket(const NBHeader& header) {
    return header.messageLength() == 4 && header.headerLength() == 0;
}

std::shared_ptr<NBBeat> NBBeat::beatWithData(const QByteArray& data) {
    if (data.size() < 4) return nullptr;
    auto beat = std::make_shared<NBBeat>();
    // The header length stays 0 from the constructor, so the length alone decides: bytes 00 00 00
    // 10 give 16, which isBeatPacket() rejects.
    beat->setMessageLength(readUInt32(data, 0));
    return beat;
}

bool NBBeat::isBeatData(const QByteArray& data) {
    if (data.size() != 4) return false;
    auto beat = beatWithData(data);
    return beat && isBeatPacket(*beat);
}

QByteArray NBBeat::streamData() const {
    QByteArray out;
    appendUInt32(out, m_messageLength);
    return out;
}
