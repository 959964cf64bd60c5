#pragma once
// A TCP listener whose accepted sockets come out of nextPendingConnection()
// already encrypted (as QSslSocket). Each handshake runs on one of a few
// worker threads the listener owns; the socket then moves to the listener's
// thread and is queued as a pending connection. A handshake that fails or
// takes longer than the time-out closes its socket. Handshakes under way and
// the connections its server holds (setHeld) stay within `maxConnections`:
// at the cap accepting pauses, and peers wait in the kernel's queue (or, the
// few accepted in the same turn, here) until a connection ends. A peer is
// never encrypted only to be turned away.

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
    TlsListener(const QSslConfiguration& tls, int maxConnections, double handshakeTimeoutSeconds,
                QObject* parent = nullptr);
    ~TlsListener() override;

    int handshakesUnderWay() const { return m_underWay; }
    // The connections the server holds now (those past their handshake).
    void setHeld(int connections);
    // At the cap: peers may be waiting for room (here or in the kernel's
    // queue), so the server hands a connection's room on after its answer.
    bool full() const { return m_paused || !m_waiting.empty(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class TlsHandshake;
    // On the listener's thread: a handshake is over; `socket` is the
    // encrypted socket, now on this thread, or null when it failed.
    void handshakeEnded(QTcpSocket* socket);
    int room() const { return m_maxConnections - m_underWay - m_held; }
    void startHandshakes();
    void startHandshake(qintptr descriptor);

    QSslConfiguration m_tls;
    int m_maxConnections;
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
    bool m_paused = false;
    std::deque<qintptr> m_waiting;   // accepted, waiting for room
};

} // namespace sandbox
