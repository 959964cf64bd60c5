#pragma once
// A small HTTP/1.1 server on one loopback port, over TLS or plain TCP. Every
// complete request goes to the handler, on the main thread.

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
    ~HttpServer() override;

    // Port 0 picks a free port; port() tells which.
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                   QString* error);
    bool listenPlain(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // Refuse peers that are not on this machine.
    void setLoopbackOnly(bool only) { m_loopbackOnly = only; }
    void closeAll();

private:
    void takePending();

    Handler m_handler;
    QTcpServer* m_server = nullptr;
    bool m_loopbackOnly = true;
};

} // namespace sandbox
