#pragma once
// A plain TCP client socket for long-lived connections. The socket works on
// a network thread of its own; every event reaches the delegate on the
// delegate queue, in order. Its methods may be called from any thread.

#include "TcpSocketDelegate.h"
#include "TcpSocketError.h"

#include <QString>
#include <memory>

namespace kit {

class DispatchQueue;

class TcpSocket {
public:
    // The delegate is not owned; clear it (or destroy the socket) before the
    // delegate goes away. Events already on their way to a cleared delegate
    // are dropped, and both wait for a delegate call in progress on another
    // thread, so nothing reaches the delegate once they return.
    TcpSocket(TcpSocketDelegate* delegate, DispatchQueue& delegateQueue);
    ~TcpSocket();   // closes the connection without telling the delegate
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void setDelegate(TcpSocketDelegate* delegate);
    TcpSocketDelegate* delegate() const;

    // Starts connecting. Returns false at once, with `error` set, when the
    // socket is already connecting or connected, or the host or port is not
    // usable; otherwise the delegate hears "connected" or "disconnected"
    // later. `timeout` (seconds, kit clock) ends a connect that has not
    // succeeded by then with TcpSocketError::ConnectTimeout; 0 or less: none.
    bool connectToHost(const QString& host, quint16 port, QString* error = nullptr, double timeout = 0);
    // Closes at once; the delegate hears "disconnected" without an error.
    // Nothing happens when the socket is not connecting or connected.
    void disconnect();
    // Writes go out in the order handed over; dropped when the socket is
    // neither connecting nor connected.
    void write(const QByteArray& data, long tag = 0);

    bool isConnected() const;
    bool isConnecting() const;
    bool isDisconnected() const;
    QString host() const;
    quint16 port() const;

    struct Shared;

private:
    std::shared_ptr<Shared> d;
};

} // namespace kit
