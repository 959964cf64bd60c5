/*
 * Turns each stream callback into an Event and appends it to one list under a mutex, so callbacks
 * and readers may run on different threads. Readers get copies in order of arrival: events()
 * leaves the list as it is, take() empties it.
 */
#pragma once
// A stream listener that writes down what it hears, on a queue of its own.

#include "push/NBPacket.h"
#include "push/NBStream.h"
#include "push/NBStreamDelegate.h"

#include <QList>
#include <mutex>

class StreamRecorder : public NBStreamDelegate {
public:
    // Only the fields that fit the kind are filled: packet for Packet, error for a Disconnect that
    // had one, data for Beat and Sent.
    struct Event {
        enum Kind { Connect, Disconnect, Beat, Packet, Sent } kind;
        std::shared_ptr<NBPacket> packet;
        std::optional<NBError> error;
        QByteArray data;
    };

    void nbStreamDidConnect(const std::shared_ptr<NBStream>&) override { add({Event::Connect, nullptr, {}, {}}); }
    void nbStreamDidDisconnect(const std::shared_ptr<NBStream>&, const std::optional<NBError>& e) override {
        add({Event::Disconnect, nullptr, e, {}});
    }
    void nbStreamDidNotParseData(const std::shared_ptr<NBStream>&, const QByteArray& d) override {
        add({Event::Beat, nullptr, {}, d});
    }
    void nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& p) override {
        add({Event::Packet, p, {}, {}});
    }
    void nbStreamDidSendPacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBHeader>& h) override {
        add({Event::Sent, nullptr, {}, h->streamData()});
    }

    QList<Event> take() {
        std::lock_guard lock(m_mutex);
        QList<Event> out;
        // Handing over and emptying happen under one lock, so an event arriving meanwhile lands in
        // the next batch and is not lost.
        out.swap(m_events);
        return out;
    }
    QList<Event> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void add(Event e) {
        std::lock_guard lock(m_mutex);
        m_events.append(std::move(e));
    }
    std::mutex m_mutex;
    QList<Event> m_events;
};
