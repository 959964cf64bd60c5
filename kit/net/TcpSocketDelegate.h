#pragma once
// What a TcpSocket tells its delegate, always on the delegate queue and in
// the order things happened.

#include "TcpSocketError.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kit {

class TcpSocket;

class TcpSocketDelegate {
public:
    virtual ~TcpSocketDelegate() = default;
    virtual void socketDidConnect(TcpSocket& socket, const QString& host, quint16 port) {}
    // Whatever bytes have arrived, in order.
    virtual void socketDidRead(TcpSocket& socket, const QByteArray& data) {}
    // A write handed over with `tag` has gone out whole.
    virtual void socketDidWrite(TcpSocket& socket, long tag) {}
    // No error after a local disconnect().
    virtual void socketDidDisconnect(TcpSocket& socket, const std::optional<TcpSocketError>& error) {}
};

} // namespace kit
