/*
 * Passes the push stream's calls down to one kit::TcpSocket and turns that socket's delegate
 * callbacks into the installed events. setEvents() has to come first, because it creates the
 * socket: before it, connectToHost() returns false, and disconnect() and write() do nothing.
 */
#include "NBTcpTransport.h"

NBTcpTransport::~NBTcpTransport() {
    // The socket goes first, so no event reaches this object afterwards.
    m_socket.reset();
}

void NBTcpTransport::setEvents(Events events, kit::DispatchQueue* queue) {
    // Stored before the socket exists, so its first callback already finds the handlers.
    m_events = std::move(events);
    m_socket = std::make_unique<kit::TcpSocket>(static_cast<kit::TcpSocketDelegate*>(this), *queue);
}

bool NBTcpTransport::connectToHost(const QString& host, quint16 port, QString* error) {
    if (!m_socket) return false;
    // No connect time-out: the reconnect module watches the connection.
    return m_socket->connectToHost(host, port, error, 0);
}

void NBTcpTransport::disconnect() {
    if (m_socket) m_socket->disconnect();
}

void NBTcpTransport::write(const QByteArray& bytes) {
    if (m_socket) m_socket->write(bytes, 0);
}

void NBTcpTransport::socketDidConnect(kit::TcpSocket&, const QString&, quint16) {
    if (m_events.connected) m_events.connected();
}

void NBTcpTransport::socketDidRead(kit::TcpSocket&, const QByteArray& data) {
    if (m_events.read) m_events.read(data);
}

void NBTcpTransport::socketDidDisconnect(kit::TcpSocket&, const std::optional<kit::TcpSocketError>& error) {
    if (!m_events.disconnected) return;
    // The kit's code and message are copied over unchanged.
    if (error) m_events.disconnected(NBError{error->code, error->message});
    else m_events.disconnected(std::nullopt);
}
