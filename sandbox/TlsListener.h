#pragma once
// A TCP listener whose accepted sockets come out of nextPendingConnection()
// already encrypted (as QSslSocket). Each handshake runs on one of a few
// worker threads the listener owns; the socket then moves to the listener's
// thread and is queued as a pending connection. A handshake that fails or
// takes longer than the time-out closes its socket, and no more than
// `maxHandshakes` run at once (accepting pauses until one ends; the peers
// wait in the kernel's queue meanwhile).

#include <QSslConfiguration>
#include <QTcpServer>
#include <mutex>
#include <set>
#include <vector>

class QThread;

namespace sandbox {

class TlsListener : public QTcpServer {
public:
    TlsListener(const QSslConfiguration& tls, int maxHandshakes, double handshakeTimeoutSeconds,
                QObject* parent = nullptr);
    ~TlsListener() override;

    int handshakesUnderWay() const { return m_underWay; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class TlsHandshake;
    // On the listener's thread: a handshake is over; `socket` is the
    // encrypted socket, now on this thread, or null when it failed.
    void handshakeEnded(QTcpSocket* socket);

    QSslConfiguration m_tls;
    int m_maxHandshakes;
    int m_timeoutMs;
    std::vector<QThread*> m_threads;
    std::vector<QObject*> m_homes;   // per worker: the parent of its handshakes
    // Accepted peers on their way to a worker, not yet taken up there: the
    // listener closes those still here when it goes.
    std::mutex m_handedMutex;
    std::set<qintptr> m_handed;
    size_t m_next = 0;
    int m_underWay = 0;
};

} // namespace sandbox
