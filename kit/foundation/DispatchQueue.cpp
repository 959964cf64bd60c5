#include "DispatchQueue.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

#include <pthread.h>
#include <sched.h>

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

BesideThread::BesideThread(std::function<void()> fn) {
    auto work = std::make_unique<std::function<void()>>(std::move(fn));
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    // Every CPU the caller may use but the one it is on, from the start.
    const int callerCpu = ::sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (callerCpu >= 0 && callerCpu < CPU_SETSIZE &&
        ::pthread_getaffinity_np(::pthread_self(), sizeof allowed, &allowed) == 0 && CPU_ISSET(callerCpu, &allowed) &&
        CPU_COUNT(&allowed) > 1) {
        CPU_CLR(callerCpu, &allowed);
        ::pthread_attr_setaffinity_np(&attributes, sizeof allowed, &allowed);
    }
    auto run = [](void* arg) -> void* {
        const std::unique_ptr<std::function<void()>> w(static_cast<std::function<void()>*>(arg));
        (*w)();
        return nullptr;
    };
    m_started = ::pthread_create(&m_thread, &attributes, run, work.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (m_started) work.release();   // the thread's now
    else (*work)();
}

BesideThread::~BesideThread() {
    if (m_started) ::pthread_join(m_thread, nullptr);
}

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
    const SerialQueue* owner = nullptr;

    // The worker starts with the first work (under `mutex`): a queue made at
    // launch for work that comes later costs the launch no thread. It holds
    // the state itself, so a queue destroyed from its own work can let the
    // thread wind down on state that is still alive.
    void startLocked(const std::shared_ptr<Impl>& self) {
        if (thread.joinable()) return;
        thread = std::thread([state = self, queue = owner] {
            t_currentQueue = queue;
            std::unique_lock lock(state->mutex);
            while (true) {
                state->cv.wait(lock, [&] { return state->stopping || !state->work.empty(); });
                if (state->work.empty()) break;   // stopping and nothing left
                auto fn = std::move(state->work.front());
                state->work.pop_front();
                state->busy = true;
                lock.unlock();
                if (fn) fn();
                fn = nullptr;
                lock.lock();
                state->busy = false;
                if (state->work.empty()) state->idleCv.notify_all();
            }
            state->idleCv.notify_all();
            t_currentQueue = nullptr;
        });
    }
};

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)), d(std::make_shared<Impl>()) {
    d->owner = this;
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
        d->thread.detach();   // destroyed from its own work: the thread ends after it
    } else if (d->thread.joinable()) {
        d->thread.join();
    }
}

void SerialQueue::async(std::function<void()> fn) {
    {
        std::lock_guard lock(d->mutex);
        d->work.push_back(std::move(fn));
        d->startLocked(d);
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
        // Take the states, not the queues: a queue may be destroyed meanwhile.
        std::vector<std::shared_ptr<Impl>> states;
        {
            std::lock_guard lock(registryMutex());
            states.reserve(registry().size());
            for (SerialQueue* q : registry()) states.push_back(q->d);
        }
        bool allIdle = true;
        for (auto& st : states) {
            std::unique_lock lock(st->mutex);
            if (!st->work.empty() || st->busy) allIdle = false;
        }
        if (allIdle) return;
        for (auto& st : states) {
            std::unique_lock lock(st->mutex);   // the thread may be starting
            if (st->thread.get_id() == std::this_thread::get_id()) continue;
            st->idleCv.wait(lock, [&] { return (st->work.empty() && !st->busy) || st->stopping; });
        }
    }
}

} // namespace kit
