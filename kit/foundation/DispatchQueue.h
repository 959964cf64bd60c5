#pragma once
// Dispatch queues: the main queue (Qt's GUI thread, through the scheduler) and
// serial queues, each a worker thread of its own, started with its first work.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include <pthread.h>

namespace kit {

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    virtual void async(std::function<void()> fn) = 0;
    // Runs `fn` and waits for it; inline when already on this queue.
    virtual void sync(const std::function<void()>& fn) = 0;
    virtual bool isCurrent() const = 0;
    virtual QString label() const = 0;

    static DispatchQueue& main();
    // Shared background queue (the platform's global queues).
    static DispatchQueue& global();
};

class SerialQueue : public DispatchQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue() override;   // finishes queued work, then stops the thread

    void async(std::function<void()> fn) override;
    void sync(const std::function<void()>& fn) override;
    bool isCurrent() const override;
    QString label() const override { return m_label; }

    // Blocks until no work is queued or running (tests).
    void waitUntilIdle();
    // Waits for every live serial queue to go idle, repeatedly, until all are
    // idle at once (tests).
    static void waitAllIdle();

private:
    struct Impl;
    QString m_label;
    std::shared_ptr<Impl> d;   // shared with the worker thread, which may outlive us
};

// A thread of its own for work the caller hands over and later waits for,
// made to run off the CPU the caller runs on (when the process may use more
// than one). The scheduler may place a new thread on the CPU of the thread
// that makes it and leave it there for milliseconds, where the new thread's
// start and work take the maker's time. The work runs here and now when no
// thread can be made. Waits for the work when it goes.
class BesideThread {
public:
    explicit BesideThread(std::function<void()> fn);
    ~BesideThread();
    BesideThread(const BesideThread&) = delete;
    BesideThread& operator=(const BesideThread&) = delete;

private:
    pthread_t m_thread{};
    bool m_started = false;
};

// Runs `fn` once per flag, thread-safely (singleton set-up).
using OnceFlag = std::once_flag;
template <class F>
void once(OnceFlag& flag, F&& fn) { std::call_once(flag, std::forward<F>(fn)); }

} // namespace kit
