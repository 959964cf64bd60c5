#include "HttpServer.h"

#include "TlsListener.h"

#include <QSslSocket>
#include <QThread>
#include <algorithm>

namespace sandbox {

HttpServer::HttpServer(Handler handler, QObject* parent) : HttpServer(std::move(handler), HttpLimits{}, parent) {}

HttpServer::HttpServer(Handler handler, const HttpLimits& limits, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_limits(limits),
      m_budget(std::make_shared<HttpByteBudget>(HttpByteBudget{limits.maxBodyBytesHeld, 0})) {
    m_workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
}

HttpServer::~HttpServer() {
    closeAll();
    // Work under way hands its result back to this server: it ends first
    // (what it posts is dropped with the server).
    m_workers.waitForDone();
}

bool HttpServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                           QString* error) {
    auto* listener = new TlsListener(tls, m_limits.maxConnections, m_limits.maxConnectionsPerPeer,
                                     m_limits.handshakeTimeoutSeconds, this);
    m_tlsListener = listener;
    m_server = listener;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::takePending);
    if (!m_server->listen(address, port)) {
        if (error) *error = m_server->errorString();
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

int HttpServer::connectionCount() const {
    int n = 0;
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) n += c->isClosing() ? 0 : 1;
    return n;
}

int HttpServer::connectionCount(const QHostAddress& peer) const {
    int n = 0;
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) n += !c->isClosing() && c->peer() == peer ? 1 : 0;
    return n;
}

qsizetype HttpServer::bufferedBytes() const {
    qsizetype n = 0;
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) n += c->bufferedBytes();
    return n;
}

void HttpServer::takePending() {
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket) break;
        if (m_loopbackOnly && !socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Answers go out as they are written: with Nagle's algorithm an answer
        // written while the peer had not yet acknowledged the last segment
        // (the TLS session tickets sent after the handshake, say) waited for
        // the peer's delayed acknowledgement, some 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // (Over TLS the listener keeps both caps before any handshake.)
        if (connectionCount() >= m_limits.maxConnections
            || (!m_tlsListener && connectionCount(socket->peerAddress()) >= m_limits.maxConnectionsPerPeer)) {
            refuse(socket);
            continue;
        }
        // While peers wait for room this connection could give, it hands its
        // room on after each answer (the peer's next request waits its turn
        // like theirs).
        std::function<bool()> handOver;
        if (m_tlsListener)
            handOver = [listener = m_tlsListener, peer = socket->peerAddress()] {
                return listener && listener->handsOver(peer);
            };
        auto* connection = new HttpConnection(socket, m_handler, m_limits, m_budget, this, std::move(handOver),
                                              &m_workers, this);
        connect(connection, &HttpConnection::closed, connection, &QObject::deleteLater,
                Qt::QueuedConnection);
        if (m_tlsListener) {
            connect(connection, &HttpConnection::closed, this, &HttpServer::tellListenerHeld);
            tellListenerHeld();
        }
    }
}

void HttpServer::tellListenerHeld() {
    if (!m_tlsListener) return;
    QHash<QHostAddress, int> held;
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly))
        if (!c->isClosing()) ++held[c->peer()];
    m_tlsListener->setHeld(held);
}

// A peer over the connection cap hears why before the close.
void HttpServer::refuse(QTcpSocket* socket) {
    socket->setParent(this);
    socket->setReadBufferSize(1);   // nothing of what it sends is kept
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    HttpResponse busy = HttpResponse::error(503, QStringLiteral("too many connections; try again later"));
    socket->write(busy.serialize(false));
    socket->disconnectFromHost();
}

void HttpServer::closeAll() {
    if (m_server) m_server->close();
    for (auto* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) c->close();
}

} // namespace sandbox
