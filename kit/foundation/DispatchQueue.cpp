#include "DispatchQueue.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

namespace kit {

namespace {

class MainQueue final : public DispatchQueue {
public:
    void async(std::function<void()> fn) override { kit::async(std::move(fn)); }
    void sync(const std::function<void()>& fn) override {
        if (isCurrent() || !QCoreApplication::instance()) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&fn] { fn(); },
                                  Qt::BlockingQueuedConnection);
    }
    bool isCurrent() const override { return isMainThread(); }
    QString label() const override { return QStringLiteral("main"); }
};

thread_local const SerialQueue* t_currentQueue = nullptr;

// Never destroyed: queues owned by other statics end after it at exit.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<SerialQueue*>& registry() {
    static auto* r = new std::set<SerialQueue*>;
    return *r;
}

} // namespace

DispatchQueue& DispatchQueue::main() {
    static MainQueue q;
    return q;
}

DispatchQueue& DispatchQueue::global() {
    static SerialQueue q(QStringLiteral("global"));
    return q;
}

struct SerialQueue::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idleCv;
    std::deque<std::function<void()>> work;
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)), d(std::make_unique<Impl>()) {
    d->thread = std::thread([this] {
        t_currentQueue = this;
        std::unique_lock lock(d->mutex);
        while (true) {
            d->cv.wait(lock, [this] { return d->stopping || !d->work.empty(); });
            if (d->work.empty()) break;   // stopping and nothing left
            auto fn = std::move(d->work.front());
            d->work.pop_front();
            d->busy = true;
            lock.unlock();
            if (fn) fn();
            fn = nullptr;
            lock.lock();
            d->busy = false;
            if (d->work.empty()) d->idleCv.notify_all();
        }
        d->idleCv.notify_all();
    });
    std::lock_guard lock(registryMutex());
    registry().insert(this);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(registryMutex());
        registry().erase(this);
    }
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->cv.notify_all();
    if (d->thread.get_id() == std::this_thread::get_id()) {
        d->thread.detach();   // destroyed from its own work: let it wind down
    } else if (d->thread.joinable()) {
        d->thread.join();
    }
}

void SerialQueue::async(std::function<void()> fn) {
    {
        std::lock_guard lock(d->mutex);
        d->work.push_back(std::move(fn));
    }
    d->cv.notify_one();
}

void SerialQueue::sync(const std::function<void()>& fn) {
    if (isCurrent()) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    async([&] {
        fn();
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const { return t_currentQueue == this; }

void SerialQueue::waitUntilIdle() {
    if (isCurrent()) return;
    std::unique_lock lock(d->mutex);
    d->idleCv.wait(lock, [this] { return d->work.empty() && !d->busy; });
}

void SerialQueue::waitAllIdle() {
    for (int round = 0; round < 1000; ++round) {
        std::vector<SerialQueue*> queues;
        {
            std::lock_guard lock(registryMutex());
            queues.assign(registry().begin(), registry().end());
        }
        bool allIdle = true;
        for (auto* q : queues) {
            std::unique_lock lock(q->d->mutex);
            if (!q->d->work.empty() || q->d->busy) allIdle = false;
        }
        if (allIdle) return;
        for (auto* q : queues) q->waitUntilIdle();
    }
}

} // namespace kit
