#pragma once
// Base of the push client's modules. A module listens to the stream on a
// serial queue of its own, owns a range of message types and of message ids,
// and keeps the requests that wait for an answer: a response block per
// message id, called on the main queue with the answering packet or, after
// the time-out, with null.

#include "NBStreamDelegate.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace kit { class SerialQueue; }

class NBModule : public NBStreamDelegate, public std::enable_shared_from_this<NBModule> {
public:
    NBModule(const QString& moduleName, std::uint16_t minMessageType, std::uint16_t maxMessageType);
    ~NBModule() override;

    QString moduleName() const { return m_moduleName; }

    // Registers the module as a listener of the stream on its own queue.
    bool activate(const std::shared_ptr<NBStream>& stream);
    void deactivate();

    // Types 1 and 100 belong to every module; others by the module's range.
    virtual bool checkIfModulePacket(const NBHeader& header) const;

    // Sends a packet of the module's own types. While the stream is not
    // connected it is asked to connect and the packet is lost.
    void sendPacket(const std::shared_ptr<NBHeader>& packet) override;
    void sendPacket(const std::shared_ptr<NBHeader>& packet, const NBResponseBlock& response) override;

    virtual std::uint32_t getNextMessageId();

    // True when the packet answered a pending request of this module; its
    // block is then on its way to the main queue.
    bool didReceivePacket(const std::shared_ptr<NBPacket>& packet);

    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& stream,
                                  const std::shared_ptr<NBPacket>& packet) override;

    void startTimerForMessageId(const QString& key, const NBResponseBlock& response);

    void executeAsyncBlock(std::function<void()> fn);
    void executeSyncBlock(const std::function<void()>& fn);

    std::shared_ptr<NBStream> nbStream() const;
    kit::SerialQueue& moduleQueue() const { return *m_moduleQueue; }
    std::uint16_t minMessageType() const { return m_minMessageType; }
    std::uint16_t maxMessageType() const { return m_maxMessageType; }
    double timeOutDuration() const { return m_timeOutDuration; }
    std::uint32_t nextMessageId() const;
    qsizetype pendingResponseCount() const;

protected:
    static void defaultAckHandler(const std::shared_ptr<NBPacket>&) {}
    void timeOutHandler(const QString& key);

private:
    QString m_moduleName;
    kit::SerialQueue* m_moduleQueue;
    std::uint16_t m_minMessageType;
    std::uint16_t m_maxMessageType;
    double m_timeOutDuration = 30.0;

    mutable std::mutex m_streamMutex;
    std::weak_ptr<NBStream> m_stream;

    // Touched on the module's queue only.
    std::uint32_t m_nextMessageId = 0;
    QHash<QString, NBResponseBlock> m_messageDict;
};
