/*
 * Carries bytes between a transport and the listeners. Transport events lead to didConnect,
 * receiveData and didDisconnect; receiveData appends to the read buffer, cuts complete frames and
 * beats from it and hands them out through the multiple delegate. Outgoing frames reach the
 * transport through writePacket, while sendPacket only offers a packet to the listeners. The state
 * is atomic and the address has its own mutex, but the buffer, the discard flag and the close
 * error have no lock and rely on the stream's serial queue.
 */
#include "NBStream.h"

#include "NBBeat.h"
#include "NBCipher.h"
#include "NBDebugLog.h"
#include "NBHeader.h"
#include "NBPacket.h"
#include "NBQueuePool.h"
#include "NBTcpTransport.h"

#include <utility>
#include <vector>

namespace {

std::mutex g_transportFactoryMutex;
NBStream::TransportFactory& transportFactory() {
    static NBStream::TransportFactory factory;
    return factory;
}

std::unique_ptr<NBTransport> makeDefaultTransport();

} // namespace

std::shared_ptr<NBStream> NBStream::create() {
    NBStream::TransportFactory factory;
    {
        // The factory is copied out and run without the lock, so one that itself calls
        // setTransportFactory does not deadlock on this mutex.
        std::lock_guard lock(g_transportFactoryMutex);
        factory = transportFactory();
    }
    return createWithTransport(factory ? factory() : makeDefaultTransport());
}

std::shared_ptr<NBStream> NBStream::createWithTransport(std::unique_ptr<NBTransport> transport) {
    std::shared_ptr<NBStream> stream(new NBStream(std::move(transport)));
    // Wiring has to wait until a shared pointer owns the stream: inside the constructor
    // weak_from_this would be empty and every event would be lost.
    stream->wireTransport();
    return stream;
}

void NBStream::setTransportFactory(TransportFactory factory) {
    std::lock_guard lock(g_transportFactoryMutex);
    // Only streams created after this use the new factory; existing ones keep their transport.
    transportFactory() = std::move(factory);
}

NBStream::NBStream(std::unique_ptr<NBTransport> transport) : m_transport(std::move(transport)) {}

NBStream::~NBStream() {
    m_multipleDelegate.removeAllDelegates();
    // Socket events run on the stream's queue; the transport goes there too,
    // after any event that is being handled, never under one.
    if (m_transport) {
        // A shared pointer keeps the lambda copyable, which a captured unique pointer would not.
        // The job may run after the stream is gone, since the pool never destroys the queue.
        std::shared_ptr<NBTransport> transport(std::move(m_transport));
        nubixQueue().async([transport]() mutable { transport.reset(); });
    }
}

void NBStream::wireTransport() {
    if (!m_transport) return;
    // The stream owns the transport, so strong captures in its events would form a cycle and keep
    // both alive. With a weak pointer, an event that comes after the stream's end does nothing.
    std::weak_ptr<NBStream> weak = weak_from_this();
    NBTransport::Events events;
    events.connected = [weak] {
        if (auto self = weak.lock()) self->didConnect();
    };
    events.disconnected = [weak](const std::optional<NBError>& error) {
        if (auto self = weak.lock()) self->didDisconnect(error);
    };
    events.read = [weak](const QByteArray& data) {
        auto self = weak.lock();
        if (!self) return;
        nb::debugLog([&] { return QStringLiteral("socketDidReadData:%1 bytes").arg(data.size()); });
        self->receiveData(data);
    };
    m_transport->setEvents(std::move(events), &nubixQueue());
}

kit::DispatchQueue& NBStream::nubixQueue() const {
    // The label is fixed, so all streams of the process share this one serial queue, and a long
    // job of one holds up the others.
    return NBQueuePool::queue(QStringLiteral("com.dengho.nubixQueue"));
}

kit::DispatchQueue& NBStream::timerThread() const {
    return NBQueuePool::queue(QStringLiteral("com.dengho.nubixTimerThread"));
}

QString NBStream::host() const {
    std::lock_guard lock(m_addressMutex);
    return m_host;
}

int NBStream::port() const {
    std::lock_guard lock(m_addressMutex);
    return m_port;
}

bool NBStream::connectHost(const QString& host, int port) {
    if (host.isEmpty() || port <= 0) return false;
    {
        // Stored before the attempt, so connect() can try the same address again after a failure.
        std::lock_guard lock(m_addressMutex);
        m_host = host;
        m_port = port;
    }
    // Connecting is set before asking: on loopback the socket may report the
    // connection before the request returns. The socket's own events set
    // the state otherwise.
    int expected = NBStreamStateDisconnected;
    // True only if this call moved the state out of disconnected. A call made while connecting or
    // connected leaves the state alone, and its failure must not reset it.
    const bool claimed = m_state.compare_exchange_strong(expected, NBStreamStateConnecting);
    QString error = QStringLiteral("no socket");
    if (!m_transport || !m_transport->connectToHost(host, quint16(port), &error)) {
        int connecting = NBStreamStateConnecting;
        // Goes back only from connecting: if a socket event has set another state meanwhile, that
        // one stands.
        if (claimed) m_state.compare_exchange_strong(connecting, NBStreamStateDisconnected);
        nb::debugLog(QStringLiteral("Error: %1").arg(error));
        return false;
    }
    nb::debugLog(QStringLiteral("connectToHost:%1:%2 successfully!").arg(host).arg(port));
    // True means the request was taken, not that the connection is up; only didConnect sets the
    // connected state.
    return true;
}

bool NBStream::connect() {
    QString h;
    int p;
    {
        std::lock_guard lock(m_addressMutex);
        h = m_host;
        p = m_port;
    }
    if (h.isEmpty() || p < 1) return false;
    // Called with the lock released, because connectHost takes the same mutex.
    return connectHost(h, p);
}

void NBStream::disconnect() {
    // The state is not changed here; it follows when the transport reports the disconnect.
    if (m_transport) m_transport->disconnect();
}

// Waits for the job to finish, so callers can capture locals by reference. The buffer methods also
// come through here from inside receiveData's job, so the code depends on sync working from the
// queue itself.
void NBStream::onQueue(const std::function<void()>& fn) { nubixQueue().sync(fn); }

void NBStream::inform(const std::function<void(NBStreamDelegate&, const std::shared_ptr<NBStream>&)>& fn) {
    // Captured by the call below, so the stream stays alive while a listener's call is still
    // pending.
    auto self = shared_from_this();
    m_multipleDelegate.invoke([self, fn](NBStreamDelegate& d) { fn(d, self); });
}

void NBStream::didConnect() {
    m_readBuffer.clear();
    // If this stayed set after a bad frame, receiveData would ignore everything from the new
    // connection.
    m_discarding = false;
    m_closeError.reset();
    // Set before the listeners are told, so one that writes at once is not turned away by
    // writePacket.
    m_state = NBStreamStateConnected;
    inform([](NBStreamDelegate& d, const std::shared_ptr<NBStream>& s) { d.nbStreamDidConnect(s); });
    nb::debugLog(QStringLiteral("didConnectToHost:%1:%2").arg(host()).arg(port()));
}

void NBStream::didDisconnect(const std::optional<NBError>& error) {
    // Set before the listeners are told, so one that reconnects from its callback can claim the
    // connecting state.
    m_state = NBStreamStateDisconnected;
    // Half a frame from the old connection must not prefix the next one.
    m_readBuffer.clear();
    // The transport's own error wins. Closing on a bad frame is a local disconnect, which may come
    // without an error, and then the stored reason is reported.
    std::optional<NBError> reported = error ? error : m_closeError;
    m_closeError.reset();
    m_discarding = false;
    inform([reported](NBStreamDelegate& d, const std::shared_ptr<NBStream>& s) {
        d.nbStreamDidDisconnect(s, reported);
    });
    nb::debugLog(QStringLiteral("didDisconnect:%1").arg(reported ? reported->description : QString()));
}

void NBStream::writePacket(const std::shared_ptr<NBHeader>& packet) {
    if (!packet) return;
    // A packet that comes too early or too late is dropped, not kept for the next connection, and
    // listeners do not hear of it as sent.
    if (state() != NBStreamStateConnected || !m_transport) {
        nb::debugLog(QStringLiteral("%1 : NBStream did not connected now").arg(QStringLiteral("writePacket")));
        return;
    }
    m_transport->write(packet->streamData());
    inform([packet](NBStreamDelegate& d, const std::shared_ptr<NBStream>& s) { d.nbStreamDidSendPacket(s, packet); });
    nb::debugLog([&] { return QStringLiteral("didSendPacket:\n%1").arg(packet->description()); });
}

void NBStream::sendAckForPacket(const NBPacket& packet) {
    auto ack = NBHeader::ackPacket();
    // The answer carries the received frame's message id. It goes through writePacket, so it too
    // is dropped when not connected and reported to listeners as sent.
    ack->setMessageId(packet.messageId());
    writePacket(ack);
}

void NBStream::sendPacket(const std::shared_ptr<NBHeader>& packet) {
    // Nothing is written here; a listener has to take the packet and write it, and the default
    // sendPacket ignores it.
    m_multipleDelegate.invoke([packet](NBStreamDelegate& d) { d.sendPacket(packet); });
}

void NBStream::sendPacket(const std::shared_ptr<NBHeader>& packet, const NBResponseBlock& response) {
    if (!response) {
        sendPacket(packet);
        return;
    }
    m_multipleDelegate.invoke([packet, response](NBStreamDelegate& d) { d.sendPacket(packet, response); });
}

void NBStream::addDelegate(std::shared_ptr<NBStreamDelegate> delegate, kit::DispatchQueue* queue) {
    m_multipleDelegate.addDelegate(std::move(delegate), queue);
}

void NBStream::removeDelegate(const NBStreamDelegate* delegate, kit::DispatchQueue* queue) {
    m_multipleDelegate.removeDelegate(delegate, queue);
}

void NBStream::receiveData(const QByteArray& data) {
    onQueue([&] {
        // After a bad frame the place in the byte stream is lost, so later bytes are ignored until
        // the connection ends or a new one begins.
        if (m_discarding) return;
        appendStreamData(data);
        parseNextPacketAndInformDelegate();
    });
}

void NBStream::appendStreamData(const QByteArray& data) {
    if (data.isEmpty()) return;
    onQueue([&] { m_readBuffer.append(data); });
}

std::optional<QByteArray> NBStream::topStreamDataLength(qsizetype n) {
    std::optional<QByteArray> out;
    onQueue([&] {
        // With fewer than n bytes the result stays empty rather than short, and the buffer is not
        // changed either way.
        if (m_readBuffer.size() >= n) out = m_readBuffer.left(n);
    });
    return out;
}

std::optional<QByteArray> NBStream::outStreamDataLength(qsizetype n) {
    std::optional<QByteArray> out;
    onQueue([&] {
        // All or nothing: with 3 bytes held and 4 asked for, nothing is taken and the 3 stay.
        if (m_readBuffer.size() < n) return;
        out = m_readBuffer.left(n);
        m_readBuffer.remove(0, n);
    });
    return out;
}

QByteArray NBStream::outAllStreamData() {
    QByteArray out;
    onQueue([&] { out.swap(m_readBuffer); });
    return out;
}

bool NBStream::isReadStreamDataEmpty() {
    bool empty = true;
    onQueue([&] { empty = m_readBuffer.isEmpty(); });
    return empty;
}

void NBStream::closeWithBadFrame(const QString& reason) {
    nb::debugLog(QStringLiteral("Error: %1").arg(reason));
    m_readBuffer.clear();
    m_discarding = true;
    // Stored before the disconnect is asked for, because didDisconnect reads it.
    m_closeError = NBError{NBError::kBadFrame, reason};
    if (m_transport) m_transport->disconnect();
}

void NBStream::parseNextPacketAndInformDelegate() {
    // Runs on the stream's queue (receiveData), so the buffer is ours. What
    // one read completes goes to each listener in order, in hops of up to
    // kHandOverFrames frames: a listener starts on the first frames of a long
    // read while the rest are still being cut and decrypted. The buffer is
    // shortened once, by what was taken.
    struct Item {
        QByteArray beat;                   // set for a beat
        std::shared_ptr<NBPacket> packet;  // set for a frame
    };
    std::vector<Item> items;
    auto deliver = [this, &items] {
        if (items.empty()) return;
        // Each listener lets go of a frame as soon as it has heard of it, so
        // what a frame holds is freed while the next ones are being made.
        m_multipleDelegate.invokeWith(std::exchange(items, {}),
                                      [self = shared_from_this()](NBStreamDelegate& d, std::vector<Item>& batch) {
            for (Item& item : batch) {
                if (item.packet) d.nbStreamDidReceivePacket(self, item.packet);
                else d.nbStreamDidNotParseData(self, item.beat);
                item = Item();
            }
        });
    };
    qsizetype pos = 0;
    QByteArray key;   // the body key, read once a read
    bool keyRead = false;
    // Complete frames ahead of the bad one are still delivered. Callers must return right after
    // this, because closing clears the buffer and pos no longer fits it.
    auto badFrame = [&](const QString& reason) {
        deliver();
        closeWithBadFrame(reason);
    };
    while (true) {
        const qsizetype available = m_readBuffer.size() - pos;
        if (available < 4) break;
        const std::uint32_t length = NBHeader::readUInt32(m_readBuffer, pos);
        if (length == 4) {
            // A beat; no frame is shorter than its 15-byte header.
            items.push_back({m_readBuffer.mid(pos, 4), nullptr});
            pos += 4;
            // A read of 70 beats goes over in hops of 32, 32 and 6.
            if (items.size() >= kHandOverFrames) deliver();
            continue;
        }
        // Checked before waiting for the body, so an absurd length cannot leave the reader waiting
        // for bytes that never come. Lengths 0 to 3, 5 to 14 and anything above 1048576 end here.
        if (length < std::uint32_t(NBHeader::kHeaderLength) || length > kMaxMessageLength) {
            badFrame(QStringLiteral("impossible frame length %1").arg(length));
            return;
        }
        if (available < NBHeader::kHeaderLength) break;
        const std::uint16_t headerLength = NBHeader::readUInt16(m_readBuffer, pos + 4);
        // The header lies within the frame: in a frame of 40 bytes a header length of 50 is
        // refused, while 40 passes and leaves no body.
        if (headerLength < NBHeader::kHeaderLength || headerLength > length) {
            badFrame(QStringLiteral("impossible header length %1 in a frame of %2").arg(headerLength).arg(length));
            return;
        }
        // If a beat is followed by 30 bytes of a 40-byte frame, pos is 4 and available is 30: the
        // loop ends, the 4 bytes are removed below and the 30 stay for the next read.
        if (std::uint64_t(available) < length) break;   // wait for the rest

        // Fetched at the first complete frame, so a read of beats or partial data never asks for
        // it.
        if (!keyRead) {
            key = NBCipher::key();
            keyRead = true;
        }
        // The packet is made from a view into the read buffer, not a copy, so the buffer must not
        // change during this call.
        auto packet = m_packetArena.packetWithData(QByteArrayView(m_readBuffer).sliced(pos, qsizetype(length)), key);
        // Moved on before the packet is checked, so a frame that yields no usable packet is
        // skipped alone and reading goes on at the next one.
        pos += qsizetype(length);
        if (!packet || packet->messageLength() < std::uint32_t(NBHeader::kHeaderLength)) continue;
        nb::debugLog([&] { return QStringLiteral("didReceivePacket:\n%1").arg(packet->description()); });
        items.push_back({QByteArray(), packet});
        if (packet->qosLevel() > 0x3F) {
            // Listeners hear of the frame before they hear of its answer.
            deliver();
            sendAckForPacket(*packet);
        } else if (items.size() >= kHandOverFrames) {
            deliver();
        }
    }
    if (pos > 0) m_readBuffer.remove(0, pos);
    deliver();
}

namespace {

std::unique_ptr<NBTransport> makeDefaultTransport() { return std::make_unique<NBTcpTransport>(); }

} // namespace
