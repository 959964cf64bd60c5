#pragma once
// What a push stream tells its listeners. Every operation is optional: the
// defaults do nothing.

#include "NBError.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

class NBHeader;
class NBPacket;
class NBStream;

// Called on the main queue with the answering packet, or with null when no
// answer came in time.
using NBResponseBlock = std::function<void(const std::shared_ptr<NBPacket>&)>;

class NBStreamDelegate {
public:
    virtual ~NBStreamDelegate() = default;

    virtual void nbStreamDidConnect(const std::shared_ptr<NBStream>&) {}
    // No error when the disconnect was asked for locally.
    virtual void nbStreamDidDisconnect(const std::shared_ptr<NBStream>&, const std::optional<NBError>&) {}
    // Bytes taken out of the read buffer without forming a frame: beats.
    virtual void nbStreamDidNotParseData(const std::shared_ptr<NBStream>&, const QByteArray&) {}
    virtual void sendPacket(const std::shared_ptr<NBHeader>&) {}
    virtual void sendPacket(const std::shared_ptr<NBHeader>&, const NBResponseBlock&) {}
    virtual void nbStreamDidSendPacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBHeader>&) {}
    virtual void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>&) {}
};
