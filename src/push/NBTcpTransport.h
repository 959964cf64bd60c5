/*
 * Lets the push stream use a platform socket without seeing it: the delegate base is private, so
 * only this class can pass itself to the socket.
 */
#pragma once
// The push stream's transport over the platform's TCP socket.

#include "NBTransport.h"

#include "kit/net/TcpSocket.h"

#include <memory>
#include <mutex>

class NBTcpTransport : public NBTransport, private kit::TcpSocketDelegate {
public:
    NBTcpTransport() = default;
    ~NBTcpTransport() override;

    void setEvents(Events events, kit::DispatchQueue* queue) override;
    bool connectToHost(const QString& host, quint16 port, QString* error) override;
    void disconnect() override;
    void write(const QByteArray& bytes) override;

private:
    void socketDidConnect(kit::TcpSocket& socket, const QString& host, quint16 port) override;
    void socketDidRead(kit::TcpSocket& socket, const QByteArray& data) override;
    void socketDidDisconnect(kit::TcpSocket& socket, const std::optional<kit::TcpSocketError>& error) override;

    Events m_events;
    // Null until setEvents(), so the methods that use it check first.
    std::unique_ptr<kit::TcpSocket> m_socket;
};
