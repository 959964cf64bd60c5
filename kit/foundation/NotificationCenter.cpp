/*
 * Keeps a table of observers, each with a notice name, a handler and an optional owner, and runs
 * the matching handlers when a notice is posted. One mutex guards the table and the id counter,
 * but handlers run with it released, so they may add, remove or post themselves.
 */
#include "NotificationCenter.h"

#include <QObject>
#include <map>
#include <mutex>
#include <vector>

namespace kit {

namespace {
struct ObserverEntry {
    QString name;
    // Shared so that a post in progress keeps the handler alive even if the handler removes its
    // own entry while running.
    std::shared_ptr<NotificationCenter::Handler> handler;
    const void* owner;
};
} // namespace

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    std::map<ObserverId, ObserverEntry> entries;   // ordered by id = insertion order
    // Ids start at 1, which leaves 0 free as ObserverToken's mark for holding nothing.
    ObserverId nextId = 1;
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Impl>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverId NotificationCenter::addObserver(const QString& name, Handler handler, const void* owner) {
    std::lock_guard lock(d->mutex);
    ObserverId id = d->nextId++;
    d->entries.emplace(id, ObserverEntry{name, std::make_shared<Handler>(std::move(handler)), owner});
    return id;
}

ObserverId NotificationCenter::addObserver(const QString& name, QObject* qOwner, Handler handler) {
    ObserverId id = addObserver(name, std::move(handler), qOwner);
    if (qOwner) {
        // If the observer was removed before its owner dies, the later call erases an id that is
        // no longer there, which does nothing.
        QObject::connect(qOwner, &QObject::destroyed, [this, id] { removeObserver(id); });
    }
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(d->mutex);
    d->entries.erase(id);
}

void NotificationCenter::removeObserver(const void* owner) {
    // Observers added without an owner carry a null one; without this test a null argument would
    // remove all of them.
    if (!owner) return;
    std::lock_guard lock(d->mutex);
    for (auto it = d->entries.begin(); it != d->entries.end();) {
        if (it->second.owner == owner) it = d->entries.erase(it);
        else ++it;
    }
}

void NotificationCenter::removeObserver(const void* owner, const QString& name) {
    if (!owner) return;
    std::lock_guard lock(d->mutex);
    for (auto it = d->entries.begin(); it != d->entries.end();) {
        if (it->second.owner == owner && it->second.name == name) it = d->entries.erase(it);
        else ++it;
    }
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    std::vector<std::pair<ObserverId, std::shared_ptr<Handler>>> targets;
    {
        // Matching handlers are copied out in id order. An observer added by a handler during this
        // post is not in the copy and first hears the next one.
        std::lock_guard lock(d->mutex);
        for (const auto& [id, e] : d->entries)
            if (e.name == name) targets.emplace_back(id, e.handler);
    }
    Notification n{name, object, userInfo};
    for (auto& [id, handler] : targets) {
        // An observer removed by an earlier one in this post is not called.
        {
            // The lock is held for the lookup only and is released before the handler is called.
            std::lock_guard lock(d->mutex);
            if (!d->entries.count(id)) continue;
        }
        (*handler)(n);
    }
}

std::size_t NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(d->mutex);
    std::size_t n = 0;
    for (const auto& [id, e] : d->entries)
        if (e.name == name) ++n;
    return n;
}

void NotificationCenter::removeAll() {
    std::lock_guard lock(d->mutex);
    // nextId is not reset, so an id handed out earlier cannot come to mean a newer observer.
    d->entries.clear();
}

} // namespace kit
