#pragma once
// The byte pipe under a push stream: a TCP socket in the product, a scripted
// fake in unit tests. Every event is reported on the queue the stream gives.

#include "NBError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kit { class DispatchQueue; }

class NBTransport {
public:
    struct Events {
        std::function<void()> connected;
        // No error after a local disconnect.
        std::function<void(const std::optional<NBError>&)> disconnected;
        std::function<void(const QByteArray&)> read;
    };

    virtual ~NBTransport() = default;

    // Installs the event handlers and the queue they run on; called once,
    // before anything else.
    virtual void setEvents(Events events, kit::DispatchQueue* queue) = 0;
    // Starts connecting, without time-out. False (with a reason) when the
    // request is refused: already connecting or connected, or a bad address.
    virtual bool connectToHost(const QString& host, quint16 port, QString* error) = 0;
    virtual void disconnect() = 0;
    // Safe from any thread; bytes leave in the order they were handed over.
    virtual void write(const QByteArray& bytes) = 0;
};
