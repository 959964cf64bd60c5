/*
 * Sends a module's packets and pairs answers with the requests waiting for them. A send moves to
 * the module's queue, takes an id, stores the response block under that id with a timer, and then
 * writes to the stream. The answer and the time-out both look up the same entry, and whichever
 * comes first removes it, so a block runs once. The stream pointer has its own mutex because it is
 * read from other threads; the id counter and the table rely on the queue instead.
 */
#include "NBModule.h"

#include "NBHeader.h"
#include "NBPacket.h"
#include "NBQueuePool.h"
#include "NBStream.h"

#include "kit/foundation/Clock.h"

NBModule::NBModule(const QString& moduleName, std::uint16_t minMessageType, std::uint16_t maxMessageType)
    : m_moduleName(moduleName),
      m_moduleQueue(&NBQueuePool::queue(moduleName)),
      m_minMessageType(minMessageType),
      m_maxMessageType(maxMessageType) {}

NBModule::~NBModule() = default;

bool NBModule::activate(const std::shared_ptr<NBStream>& stream) {
    if (!stream) return false;
    {
        std::lock_guard lock(m_streamMutex);
        m_stream = stream;
    }
    // Called after the lock is released, so the stream never runs under m_streamMutex.
    // shared_from_this() needs the module to be owned by a shared_ptr already.
    stream->addDelegate(shared_from_this(), m_moduleQueue);
    return true;
}

void NBModule::deactivate() {
    std::shared_ptr<NBStream> stream;
    {
        std::lock_guard lock(m_streamMutex);
        // Only a weak reference is held, so the stream may be gone by now and there is then
        // nothing to unregister from.
        stream = m_stream.lock();
        m_stream.reset();
    }
    if (stream) stream->removeDelegate(this, m_moduleQueue);
}

std::shared_ptr<NBStream> NBModule::nbStream() const {
    std::lock_guard lock(m_streamMutex);
    return m_stream.lock();
}

bool NBModule::checkIfModulePacket(const NBHeader& header) const {
    const auto type = header.messageType();
    if (type == NBMessageType::Ack || type == NBMessageType::Common) return true;
    return m_minMessageType != m_maxMessageType && m_minMessageType <= type && type <= m_maxMessageType;
}

void NBModule::sendPacket(const std::shared_ptr<NBHeader>& packet) {
    // Checked before the connection state, so a packet of a foreign type does not trigger a
    // connect through this overload.
    if (!packet || !checkIfModulePacket(*packet)) return;
    sendPacket(packet, NBResponseBlock());
}

void NBModule::sendPacket(const std::shared_ptr<NBHeader>& packet, const NBResponseBlock& response) {
    auto stream = nbStream();
    if (!stream || !packet) return;
    if (!stream->isConnected()) {
        stream->connect();
        return;
    }
    if (!checkIfModulePacket(*packet)) return;
    // The block holds the module and the stream, keeping both alive until it has run.
    auto self = shared_from_this();
    executeAsyncBlock([self, stream, packet, response] {
        packet->setMessageId(self->getNextMessageId());
        const QString key = QString::number(packet->messageId());
        if (packet->qosLevel() == NBQosLevel1) {
            // The entry is stored before the write below, so a quick answer finds it. Level 1
            // waits for an acknowledgement even without a response block, with a handler that does
            // nothing.
            self->startTimerForMessageId(key, response ? response : NBResponseBlock(&NBModule::defaultAckHandler));
        } else if (packet->qosLevel() == NBQosLevel0 && response) {
            self->startTimerForMessageId(key, response);
        }
        stream->writePacket(packet);
    });
}

std::uint32_t NBModule::getNextMessageId() {
    std::uint32_t id = 0;
    executeSyncBlock([&] {
        std::uint32_t n = m_nextMessageId;
        const std::uint32_t ceiling = std::uint32_t(m_maxMessageType) * 100u;
        // Ids run from min * 100 + 1 to max * 100 - 1, then start over. With types 200 to 299 the
        // first is 20001, and after 29899 comes 20001 again.
        if (n == 0 || n + 1 >= ceiling) n = std::uint32_t(m_minMessageType) * 100u;
        m_nextMessageId = n + 1;
        id = m_nextMessageId;
    });
    return id;
}

std::uint32_t NBModule::nextMessageId() const {
    std::uint32_t id = 0;
    const_cast<NBModule*>(this)->executeSyncBlock([&] { id = m_nextMessageId; });
    return id;
}

qsizetype NBModule::pendingResponseCount() const {
    qsizetype n = 0;
    const_cast<NBModule*>(this)->executeSyncBlock([&] { n = m_messageDict.size(); });
    return n;
}

void NBModule::startTimerForMessageId(const QString& key, const NBResponseBlock& response) {
    if (key.isEmpty()) return;
    // Inserting under a key still in use replaces the earlier block.
    executeSyncBlock([&] { m_messageDict.insert(key, response); });
    auto stream = nbStream();
    kit::DispatchQueue* timerQueue = stream ? &stream->timerThread()
                                            : &NBQueuePool::queue(QStringLiteral("com.dengho.nubixTimerThread"));
    auto self = shared_from_this();
    // The timer lives on the stream's timer thread and hops back to the
    // module's queue when it fires; an answer that came first leaves it
    // nothing to do.
    kit::Scheduler::instance().schedule(
        m_timeOutDuration, [self, key] { self->executeAsyncBlock([self, key] { self->timeOutHandler(key); }); },
        timerQueue);
}

void NBModule::timeOutHandler(const QString& key) {
    auto it = m_messageDict.find(key);
    if (it == m_messageDict.end()) return;
    NBResponseBlock block = it.value();
    // Removed before the block is posted, so a late answer no longer matches. Runs on the module's
    // queue, as the table requires.
    m_messageDict.erase(it);
    if (block) kit::DispatchQueue::main().async([block] { block(nullptr); });
}

bool NBModule::didReceivePacket(const std::shared_ptr<NBPacket>& packet) {
    if (!packet) return false;
    bool matched = false;
    executeSyncBlock([&] {
        const QString key = QString::number(packet->messageId());
        auto it = m_messageDict.find(key);
        if (it == m_messageDict.end()) return;
        NBResponseBlock block = it.value();
        m_messageDict.erase(it);
        // The packet is captured along with the block, so it lives until the main queue gets to
        // it.
        if (block) kit::DispatchQueue::main().async([block, packet] { block(packet); });
        matched = true;
    });
    return matched;
}

void NBModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& packet) {
    didReceivePacket(packet);
}

void NBModule::executeAsyncBlock(std::function<void()> fn) {
    // Work started on the module's own queue runs at once, ahead of blocks already queued; from
    // elsewhere it waits its turn.
    if (m_moduleQueue->isCurrent()) {
        fn();
        return;
    }
    m_moduleQueue->async(std::move(fn));
}

void NBModule::executeSyncBlock(const std::function<void()>& fn) { m_moduleQueue->sync(fn); }
