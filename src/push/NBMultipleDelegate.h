#pragma once
// Fan-out of events to any number of listeners, each called asynchronously on
// the queue it was added with. One listener on a serial queue sees the events
// in the order they were sent; listeners on different queues run in parallel.
// The same listener may be added more than once; each entry is called.

#include "kit/foundation/DispatchQueue.h"

#include <QList>
#include <functional>
#include <memory>
#include <mutex>

template <class Listener>
class NBMultipleDelegate {
public:
    void addDelegate(std::shared_ptr<Listener> delegate, kit::DispatchQueue* queue) {
        if (!delegate || !queue) return;
        std::lock_guard lock(m_mutex);
        m_nodes.append(Node{std::move(delegate), queue});
    }

    // Removes the first entry of the listener (on the given queue, when one
    // is given).
    void removeDelegate(const Listener* delegate, kit::DispatchQueue* queue = nullptr) {
        if (!delegate) return;
        std::lock_guard lock(m_mutex);
        for (qsizetype i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].delegate.get() == delegate && (!queue || m_nodes[i].queue == queue)) {
                m_nodes.removeAt(i);
                return;
            }
        }
    }

    void removeAllDelegates() {
        std::lock_guard lock(m_mutex);
        m_nodes.clear();
    }

    qsizetype count() const {
        std::lock_guard lock(m_mutex);
        return m_nodes.size();
    }

    // Calls `fn` on every listener, each on its own queue, without waiting.
    void invoke(const std::function<void(Listener&)>& fn) const {
        QList<Node> nodes;
        {
            std::lock_guard lock(m_mutex);
            nodes = m_nodes;
        }
        for (const Node& node : nodes) {
            node.queue->async([delegate = node.delegate, fn] { fn(*delegate); });
        }
    }

    // Calls `fn(listener, payload)` on every listener, each on its own queue,
    // without waiting. Each listener gets its own copy of the payload (the
    // last one gets the original), so it can let go of parts of it as it
    // goes instead of holding all of it until the slowest listener is done.
    template <class Payload, class Fn>
    void invokeWith(Payload payload, Fn fn) const {
        QList<Node> nodes;
        {
            std::lock_guard lock(m_mutex);
            nodes = m_nodes;
        }
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const Node& node = nodes[i];
            Payload own = i + 1 < nodes.size() ? payload : std::move(payload);
            node.queue->async([delegate = node.delegate, fn, own = std::move(own)]() mutable { fn(*delegate, own); });
        }
    }

private:
    struct Node {
        std::shared_ptr<Listener> delegate;
        kit::DispatchQueue* queue;
    };
    mutable std::mutex m_mutex;
    QList<Node> m_nodes;
};
