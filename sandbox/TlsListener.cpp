#include "TlsListener.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox {

// One accepted peer's handshake, on a worker thread.
class TlsHandshake : public QObject {
public:
    TlsHandshake(TlsListener* listener, QThread* listenerThread, qintptr descriptor, const QHostAddress& peer,
                 const QSslConfiguration& tls, int timeoutMs, QObject* home)
        : QObject(home), m_listener(listener), m_listenerThread(listenerThread), m_peer(peer) {
        m_socket = new QSslSocket(this);
        if (!m_socket->setSocketDescriptor(descriptor)) {
            ::close(int(descriptor));
            end(false);
            return;
        }
        m_socket->setSslConfiguration(tls);
        // Queued, so the socket is handed on once its own code has returned.
        connect(m_socket, &QSslSocket::encrypted, this, [this] { end(true); }, Qt::QueuedConnection);
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] { end(false); }, Qt::QueuedConnection);
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] { end(false); }, Qt::QueuedConnection);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { end(false); });
        m_timer.start(timeoutMs);
        m_socket->startServerEncryption();
    }

private:
    void end(bool encrypted) {
        if (m_ended) return;
        m_ended = true;
        m_timer.stop();
        disconnect(m_socket, nullptr, this, nullptr);
        QTcpSocket* handed = nullptr;
        if (encrypted && m_socket->isEncrypted() && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->setParent(nullptr);
            m_socket->moveToThread(m_listenerThread);
            handed = m_socket;
        } else {
            m_socket->abort();
        }
        TlsListener* listener = m_listener;
        QMetaObject::invokeMethod(listener, [listener, handed, peer = m_peer] { listener->handshakeEnded(handed, peer); },
                                  Qt::QueuedConnection);
        deleteLater();
    }

    TlsListener* m_listener;
    QThread* m_listenerThread;
    QHostAddress m_peer;
    QSslSocket* m_socket = nullptr;
    QTimer m_timer{this};
    bool m_ended = false;
};

TlsListener::TlsListener(const QSslConfiguration& tls, int maxConnections, int maxPerPeer,
                         double handshakeTimeoutSeconds, QObject* parent)
    : QTcpServer(parent),
      m_tls(tls),
      m_maxConnections(std::max(1, maxConnections)),
      m_maxPerPeer(std::max(1, maxPerPeer)),
      m_timeoutMs(int(std::max(0.001, handshakeTimeoutSeconds) * 1000)) {
    // Peers beyond the cap wait in the kernel's queue for a while rather
    // than being refused.
    setListenBacklogSize(1024);
    // A handshake costs the server about a millisecond of CPU; the app's
    // launch opens three connections at once.
    const int workers = std::clamp(QThread::idealThreadCount() / 2, 2, 4);
    for (int i = 0; i < workers; ++i) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("tls-handshake-%1").arg(i));
        auto* home = new QObject;
        home->moveToThread(thread);
        connect(thread, &QThread::finished, home, &QObject::deleteLater);
        thread->start();
        m_threads.push_back(thread);
        m_homes.push_back(home);
    }
}

TlsListener::~TlsListener() {
    close();
    // Handshakes under way end with their threads (their sockets closed);
    // sockets already handed over arrive below and are closed too.
    for (QThread* thread : m_threads) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    for (qintptr descriptor : m_handed) ::close(int(descriptor));
    m_handed.clear();
    for (const Waiting& waiting : m_waiting) ::close(int(waiting.descriptor));
    m_waiting.clear();
    m_maxConnections = 0;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TlsListener::incomingConnection(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    QHostAddress peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) == 0)
        peer = QHostAddress(reinterpret_cast<const sockaddr*>(&address));
    // Accepting pauses at the cap, but the peers of the accept in hand
    // still come through here: they wait for room, as do the peers at their
    // share (up to kMaxWaitingPerPeer of them a peer).
    if (m_waitingOf.value(peer) >= kMaxWaitingPerPeer) {
        ::close(int(descriptor));
        return;
    }
    m_waiting.push_back({descriptor, peer});
    ++m_waitingOf[peer];
    startHandshakes();
}

void TlsListener::setHeld(const QHash<QHostAddress, int>& byPeer) {
    m_heldOf = byPeer;
    m_held = 0;
    for (int n : byPeer) m_held += n;
    startHandshakes();
}

int TlsListener::roomFor(const QHostAddress& peer) const {
    return std::min(room(), m_maxPerPeer - m_underWayOf.value(peer) - m_heldOf.value(peer));
}

void TlsListener::startHandshakes() {
    if (m_maxConnections == 0 || !isListening()) return;
    // In order of arrival, passing over the peers at their share.
    for (auto it = m_waiting.begin(); it != m_waiting.end() && room() > 0;) {
        if (roomFor(it->peer) <= 0) {
            ++it;
            continue;
        }
        const Waiting waiting = *it;
        it = m_waiting.erase(it);
        if (--m_waitingOf[waiting.peer] <= 0) m_waitingOf.remove(waiting.peer);
        startHandshake(waiting);
    }
    const bool pause = room() <= 0 || m_waiting.size() >= size_t(kMaxWaiting);
    if (pause != m_paused) {
        m_paused = pause;
        if (pause) pauseAccepting();
        else resumeAccepting();
    }
}

void TlsListener::startHandshake(const Waiting& waiting) {
    const qintptr descriptor = waiting.descriptor;
    ++m_underWay;
    ++m_underWayOf[waiting.peer];
    QObject* home = m_homes[m_next];
    m_next = (m_next + 1) % m_homes.size();
    {
        std::lock_guard lock(m_handedMutex);
        m_handed.insert(descriptor);
    }
    // Runs on the worker unless the listener goes first (its threads stop
    // with what they had not run yet; the destructor closes the peer then).
    QMetaObject::invokeMethod(
        home,
        [this, home, descriptor, peer = waiting.peer, listenerThread = thread(), tls = m_tls, timeoutMs = m_timeoutMs] {
            {
                std::lock_guard lock(m_handedMutex);
                if (m_handed.erase(descriptor) == 0) return;
            }
            new TlsHandshake(this, listenerThread, descriptor, peer, tls, timeoutMs, home);
        },
        Qt::QueuedConnection);
}

void TlsListener::handshakeEnded(QTcpSocket* socket, const QHostAddress& peer) {
    if (socket && (m_maxConnections == 0 || !isListening())) {
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    // The server takes the socket up (and counts it as held) before its
    // handshake stops counting, so the room is never counted twice.
    if (socket) addPendingConnection(socket);
    --m_underWay;
    if (--m_underWayOf[peer] <= 0) m_underWayOf.remove(peer);
    startHandshakes();
}

} // namespace sandbox
