/*
 * Accepts loopback TCP clients, wraps each socket in a PushConnection and passes its frames to the
 * handler registered for their message type. Beats, look-ups and shutdown all work from
 * m_connections, which an entry leaves when its connection emits closed. listen() starts the beat
 * timer and close() stops it, while the interval and the handlers stay for a later listen().
 */
#include "PushServer.h"

#include "kit/foundation/Clock.h"

#include <QPointer>
#include <QTcpSocket>

namespace sandbox {

PushServer::PushServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &PushServer::takePending);
}

PushServer::~PushServer() { close(); }

bool PushServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (!m_server.listen(address, port)) {
        if (error) *error = m_server.errorString();
        return false;
    }
    // setBeatInterval() creates a timer only while the socket listens, so an interval set earlier
    // takes effect here.
    setBeatInterval(m_beatSeconds);
    return true;
}

quint16 PushServer::port() const { return m_server.serverPort(); }

void PushServer::close() {
    if (m_beatTimer) m_beatTimer->invalidate();
    m_beatTimer.reset();
    m_server.close();
    // Loops over a copy, because a closed signal raised meanwhile removes entries from
    // m_connections.
    const auto all = m_connections.values();
    for (PushConnection* c : all) c->close();
}

void PushServer::setHandler(quint16 messageType, Handler handler) {
    m_handlers.insert(messageType, std::move(handler));
}

void PushServer::setBeatInterval(double seconds) {
    m_beatSeconds = seconds;
    if (m_beatTimer) m_beatTimer->invalidate();
    m_beatTimer.reset();
    if (seconds > 0 && m_server.isListening())
        m_beatTimer = kit::Timer::scheduled(seconds, true, [this](kit::Timer&) { beatAll(); });
}

QList<PushConnection*> PushServer::connections() const { return m_connections.values(); }

PushConnection* PushServer::connection(quint64 id) const { return m_connections.value(id); }

void PushServer::takePending() {
    while (m_server.hasPendingConnections()) {
        QTcpSocket* socket = m_server.nextPendingConnection();
        if (!socket) break;
        if (!socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Frames go out as they are written (no wait for the peer's delayed
        // acknowledgement of the frame before).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* c = new PushConnection(m_nextConnectionId++, socket, this);
        m_connections.insert(c->id(), c);
        connect(c, &PushConnection::frameReceived, this, &PushServer::onFrame);
        connect(c, &PushConnection::closed, this, [this](PushConnection* closed) {
            // A repeated closed signal finds no entry and stops here. Deletion is deferred because
            // the connection is still emitting.
            if (!m_connections.remove(closed->id())) return;
            emit connectionClosed(closed);
            closed->deleteLater();
        });
        if (m_loginTimeoutSeconds > 0) {
            // The time-out is not cancelled when the connection goes away, so the guard is null if
            // it was deleted first.
            QPointer<PushConnection> guard(c);
            kit::after(m_loginTimeoutSeconds, [guard] {
                if (guard && !guard->hasLoggedIn()) guard->close();
            });
        }
        emit connectionOpened(c);
    }
}

void PushServer::onFrame(PushConnection* connection, const PushFrame& frame) {
    // Recorded before the look-up, so frames without a handler are kept too; the 1001st pushes out
    // the oldest.
    m_received.append({connection->id(), frame});
    if (m_received.size() > kReceivedCapacity) m_received.removeFirst();
    const auto it = m_handlers.constFind(frame.messageType);
    if (it != m_handlers.constEnd() && it.value()) it.value()(*connection, frame);
    // Checked after the handler, so a login counts from the very frame that set the flag.
    if (connection->state().value(QStringLiteral("loggedIn")).toBool()) connection->noteLoggedIn();
}

void PushServer::beatAll() {
    const auto all = m_connections.values();
    for (PushConnection* c : all) c->beat();
}

} // namespace sandbox
