#pragma once
// A TCP listener whose accepted sockets come out of nextPendingConnection()
// already encrypted (as QSslSocket). Each handshake runs on one of a few
// worker threads the listener owns; the socket then moves to the listener's
// thread and is queued as a pending connection. A handshake that fails or
// takes longer than the time-out closes its socket. Handshakes under way and
// the connections its server holds (setHeld) stay within `maxConnections`,
// and those of one peer address within `maxPerPeer`: at the cap accepting
// pauses, and peers wait in the kernel's queue (or, the few accepted in the
// same turn, here) until a connection ends; a peer at its own share waits
// here, in order, while others go ahead, and past kMaxWaitingPerPeer waiting
// its further connections are closed at once. A peer is never encrypted only
// to be turned away.

#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

class QThread;

namespace sandbox {

class TlsListener : public QTcpServer {
public:
    static constexpr int kMaxWaitingPerPeer = 256;
    static constexpr int kMaxWaiting = 1024;   // everyone's; past it accepting pauses

    TlsListener(const QSslConfiguration& tls, int maxConnections, int maxPerPeer, double handshakeTimeoutSeconds,
                QObject* parent = nullptr);
    ~TlsListener() override;

    int handshakesUnderWay() const { return m_underWay; }
    // The connections the server holds now (those past their handshake), by peer.
    void setHeld(const QHash<QHostAddress, int>& byPeer);
    // Peers wait for room the peer's connections could give (at the cap, or
    // the peer's own at its share): the server hands such a connection's room
    // on after its answer.
    bool handsOver(const QHostAddress& peer) const { return m_paused || m_waitingOf.value(peer) > 0; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class TlsHandshake;
    struct Waiting {
        qintptr descriptor;
        QHostAddress peer;
    };
    // On the listener's thread: a handshake of `peer` is over; `socket` is the
    // encrypted socket, now on this thread, or null when it failed.
    void handshakeEnded(QTcpSocket* socket, const QHostAddress& peer);
    int room() const { return m_maxConnections - m_underWay - m_held; }
    int roomFor(const QHostAddress& peer) const;
    void startHandshakes();
    void startHandshake(const Waiting& waiting);

    QSslConfiguration m_tls;
    int m_maxConnections;
    int m_maxPerPeer;
    int m_timeoutMs;
    std::vector<QThread*> m_threads;
    std::vector<QObject*> m_homes;   // per worker: the parent of its handshakes
    // Accepted peers on their way to a worker, not yet taken up there: the
    // listener closes those still here when it goes.
    std::mutex m_handedMutex;
    std::set<qintptr> m_handed;
    size_t m_next = 0;
    int m_underWay = 0;
    int m_held = 0;
    QHash<QHostAddress, int> m_underWayOf;
    QHash<QHostAddress, int> m_heldOf;
    QHash<QHostAddress, int> m_waitingOf;
    bool m_paused = false;
    std::deque<Waiting> m_waiting;   // accepted, waiting for room, oldest first
};

} // namespace sandbox
