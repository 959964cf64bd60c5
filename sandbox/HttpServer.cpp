#include "HttpServer.h"

#include <QSslServer>
#include <QSslSocket>

namespace sandbox {

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

HttpServer::~HttpServer() { closeAll(); }

bool HttpServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                           QString* error) {
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    server->setHandshakeTimeout(10000);
    m_server = server;
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::takePending);
    if (!server->listen(address, port)) {
        if (error) *error = server->errorString();
        return false;
    }
    return true;
}

bool HttpServer::listenPlain(const QHostAddress& address, quint16 port, QString* error) {
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::takePending);
    if (!m_server->listen(address, port)) {
        if (error) *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 HttpServer::port() const { return m_server ? m_server->serverPort() : 0; }

void HttpServer::takePending() {
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket) break;
        if (m_loopbackOnly && !socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new HttpConnection(socket, m_handler, this);
        connect(connection, &HttpConnection::closed, connection, &QObject::deleteLater,
                Qt::QueuedConnection);
    }
}

void HttpServer::closeAll() {
    if (m_server) m_server->close();
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) c->close();
}

} // namespace sandbox
