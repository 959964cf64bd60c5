#pragma once
// Named broadcast notices. A post runs every matching observer synchronously
// on the posting thread, in the order they were added.

#include "Value.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace kit {

struct Notification {
    QString name;
    QVariant object;        // optional sender or payload (may hold a kit::Object)
    QVariantMap userInfo;
};

using ObserverId = std::uint64_t;

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `owner` groups observers for removeObserver(owner); when it is a QObject
    // given as `qOwner`, its destruction removes them too.
    ObserverId addObserver(const QString& name, Handler handler, const void* owner = nullptr);
    ObserverId addObserver(const QString& name, QObject* qOwner, Handler handler);

    void removeObserver(ObserverId id);
    void removeObserver(const void* owner);                      // all of an owner
    void removeObserver(const void* owner, const QString& name); // one name of an owner

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
    void post(const Notification& n) { post(n.name, n.object, n.userInfo); }

    std::size_t observerCount(const QString& name) const;
    void removeAll();   // tests

private:
    NotificationCenter();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Removes its observer when destroyed.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(ObserverId id) : m_id(id) {}
    ObserverToken(ObserverToken&& o) noexcept : m_id(o.m_id) { o.m_id = 0; }
    ObserverToken& operator=(ObserverToken&& o) noexcept {
        if (this != &o) { reset(); m_id = o.m_id; o.m_id = 0; }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }
    void reset() {
        if (m_id) NotificationCenter::defaultCenter().removeObserver(m_id);
        m_id = 0;
    }
    ObserverId id() const { return m_id; }
private:
    ObserverId m_id = 0;
};

} // namespace kit
