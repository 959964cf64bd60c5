/*
 * Replaces the network under a stream with state that the test and the transport hold together.
 * The transport's own calls count requests, keep the bytes written and flip the connection flags;
 * the helpers at the end play the far side. Events are queued on the queue given to setEvents,
 * never called in place, so setEvents must come first and a test must let that queue run before it
 * checks the outcome.
 */
#pragma once
// A transport the test drives by hand: it records what the stream writes and
// reports connection events and received bytes when told to.

#include "push/NBTransport.h"

#include "kit/foundation/DispatchQueue.h"

#include <QList>
#include <memory>
#include <mutex>

class FakeTransport : public NBTransport {
public:
    struct Shared {
        std::mutex mutex;
        QList<QByteArray> writes;
        int connectRequests = 0;
        int disconnectRequests = 0;
        bool refuseConnect = false;
        Events events;
        kit::DispatchQueue* queue = nullptr;
        bool connecting = false;
        bool connected = false;
    };

    // The test keeps `shared` to drive the transport after the stream owns it.
    static std::unique_ptr<FakeTransport> make(std::shared_ptr<Shared>& shared) {
        shared = std::make_shared<Shared>();
        return std::make_unique<FakeTransport>(shared);
    }

    explicit FakeTransport(std::shared_ptr<Shared> shared) : m(std::move(shared)) {}

    void setEvents(Events events, kit::DispatchQueue* queue) override {
        std::lock_guard lock(m->mutex);
        m->events = std::move(events);
        m->queue = queue;
    }
    // The request is counted before the refusal check, so refused attempts count too. A refusal
    // queues no event: the caller learns of it from the result alone.
    bool connectToHost(const QString&, quint16, QString* error) override {
        std::lock_guard lock(m->mutex);
        ++m->connectRequests;
        if (m->refuseConnect || m->connecting || m->connected) {
            if (error) *error = QStringLiteral("refused");
            return false;
        }
        m->connecting = true;
        return true;
    }
    void disconnect() override {
        std::lock_guard lock(m->mutex);
        ++m->disconnectRequests;
        // With no connection open or under way the request is only counted, so a second disconnect
        // reports no second event.
        if (!m->connecting && !m->connected) return;
        m->connecting = m->connected = false;
        // The handler is copied under the lock because the queued block runs later, without it.
        auto fn = m->events.disconnected;
        m->queue->async([fn] { fn(std::nullopt); });
    }
    void write(const QByteArray& bytes) override {
        std::lock_guard lock(m->mutex);
        m->writes.append(bytes);
    }

private:
    std::shared_ptr<Shared> m;
};

// Test-side controls.
inline void fakeConnected(FakeTransport::Shared& s) {
    std::lock_guard lock(s.mutex);
    s.connecting = false;
    s.connected = true;
    s.queue->async(s.events.connected);
}
inline void fakeDropped(FakeTransport::Shared& s, std::optional<NBError> error) {
    std::lock_guard lock(s.mutex);
    // There is no check of the earlier state, so this also plays a failed attempt, when the
    // transport was still connecting.
    s.connecting = s.connected = false;
    auto fn = s.events.disconnected;
    s.queue->async([fn, error] { fn(error); });
}
inline void fakeReceive(FakeTransport::Shared& s, const QByteArray& bytes) {
    std::lock_guard lock(s.mutex);
    auto fn = s.events.read;
    s.queue->async([fn, bytes] { fn(bytes); });
}
inline QList<QByteArray> fakeTakeWrites(FakeTransport::Shared& s) {
    std::lock_guard lock(s.mutex);
    QList<QByteArray> out;
    // Swapping empties the record, so the next call returns only what was written since.
    out.swap(s.writes);
    return out;
}
