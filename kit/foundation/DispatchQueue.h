#pragma once
// Dispatch queues: the main queue (Qt's GUI thread, through the scheduler) and
// serial queues, each a worker thread of its own, started with its first work.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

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

// Runs `fn` once per flag, thread-safely (singleton set-up).
using OnceFlag = std::once_flag;
template <class F>
void once(OnceFlag& flag, F&& fn) { std::call_once(flag, std::forward<F>(fn)); }

} // namespace kit
