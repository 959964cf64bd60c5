#pragma once
// The beat: the four bytes 00 00 00 04, no further header fields.

#include "NBHeader.h"

class NBBeat : public NBHeader {
public:
    NBBeat();

    static std::shared_ptr<NBBeat> beatPacket();
    static bool isBeatPacket(const NBHeader& header);
    // A header whose messageLength is the first 4 bytes; null when fewer
    // bytes are given. The result is a beat only when isBeatPacket holds.
    static std::shared_ptr<NBBeat> beatWithData(const QByteArray& data);
    // True when `data` is exactly one beat.
    static bool isBeatData(const QByteArray& data);

    QByteArray streamData() const override;
};
