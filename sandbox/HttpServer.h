#pragma once
// A small HTTP/1.1 server on one loopback port, over TLS or plain TCP. Every
// complete request goes to the handler, on the main thread. HttpLimits
// (HttpConnection.h) bound what peers can make it hold: connections, bytes
// per request, request bodies held at once, and how long a TLS handshake, a
// request or an idle connection may take.
//
// TLS handshakes run on the same thread, interleaved as their peers' bytes
// arrive (a stalled one holds up no one). They are not moved to worker
// threads: a client with several connections gives its first request to the
// connection whose handshake ends first, and one thread ending them in the
// order they began is what keeps the requests of such a client reaching the
// handler in the order the client made them.

#include "HttpConnection.h"

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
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
    // Bytes read from peers and not yet handled, over all connections.
    qsizetype bufferedBytes() const;

private:
    void takePending();
    void refuse(QTcpSocket* socket);

    Handler m_handler;
    HttpLimits m_limits;
    std::shared_ptr<HttpByteBudget> m_budget;
    QTcpServer* m_server = nullptr;
    bool m_loopbackOnly = true;
};

} // namespace sandbox
