#pragma once
// A small HTTP/1.1 server on one loopback port, over TLS or plain TCP. Every
// complete request goes to the handler, on the thread that made the server.
// Over TLS, handshakes run on a few worker threads of the server's own, so
// peers that connect at once are not encrypted one after the other on the
// handler's thread, and a peer that never finishes its handshake holds up
// no one; an encrypted socket then moves to the server's thread. An answer
// with work off the thread (HttpResponse::offThread) has it done on a few
// worker threads of the server's own, so it holds up no other request.
// HttpLimits (HttpConnection.h) bound what peers can make it hold:
// connections (in all and per peer address), handshakes under way, bytes
// per request, request bodies held at once, and how long a handshake, the
// first request, any request or an idle connection may take.

#include "HttpConnection.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QThreadPool>
#include <memory>

namespace sandbox {

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = HttpConnection::Handler;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    HttpServer(Handler handler, const HttpLimits& limits, QObject* parent = nullptr);
    ~HttpServer() override;

    // Port 0 picks a free port; port() tells which.
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                   QString* error);
    bool listenPlain(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // Refuse peers that are not on this machine.
    void setLoopbackOnly(bool only) { m_loopbackOnly = only; }
    void closeAll();

    const HttpLimits& limits() const { return m_limits; }
    int connectionCount() const;
    int connectionCount(const QHostAddress& peer) const;
    // Bytes read from peers and not yet handled, over all connections.
    qsizetype bufferedBytes() const;

private:
    void takePending();
    void refuse(QTcpSocket* socket);
    void tellListenerHeld();

    Handler m_handler;
    HttpLimits m_limits;
    std::shared_ptr<HttpByteBudget> m_budget;
    QTcpServer* m_server = nullptr;
    QPointer<class TlsListener> m_tlsListener;   // m_server when serving TLS
    bool m_loopbackOnly = true;
    QThreadPool m_workers;
};

} // namespace sandbox
