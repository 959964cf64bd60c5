#pragma once
// Time for the whole process: one scheduler behind every delay, timer and
// time-out, so tests can swap the real clock for a manual one and move time
// themselves.

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kit {

class DispatchQueue;

// Identifies scheduled work so it can be cancelled. 0 never names any work.
using WorkId = std::uint64_t;

class Scheduler {
public:
    static Scheduler& instance();

    // Seconds on the monotonic clock (virtual under the manual clock).
    double now() const;

    // Run `fn` after `delay` seconds on `queue` (nullptr: the main queue).
    // Safe from any thread. Work due at the same time runs in scheduling order.
    WorkId schedule(double delay, std::function<void()> fn, DispatchQueue* queue = nullptr);
    void cancel(WorkId id);
    bool isPending(WorkId id) const;

    // --- manual clock (tests) ---
    bool isManual() const;
    void setManual(bool manual);
    // Moves virtual time forward by `seconds`, running all work due up to the
    // new time in due order, including work scheduled meanwhile.
    void advance(double seconds);
    // Runs main-queue work that is ready now without moving time.
    void drainMain();
    // Drops all pending work and resets virtual time to 0.
    void reset();
    std::size_t pendingCount() const;

private:
    Scheduler();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Main queue helpers.
WorkId after(double seconds, std::function<void()> fn);
WorkId async(std::function<void()> fn);   // next turn of the main queue
bool isMainThread();
double monotonicNow();

// Wall clock: real time, or under the manual clock a pinned start plus the
// virtual time elapsed. The zone is injectable too.
QDateTime currentDateTime();
void setWallClockBase(const QDateTime& base);   // pins "now" (manual clock)
QTimeZone currentTimeZone();
void setCurrentTimeZone(const QTimeZone& zone); // invalid zone: back to the system's
QString currentLocaleName();                     // e.g. "zh_CN"
void setCurrentLocaleName(const QString& name);  // empty: back to the default

// A run-loop timer on the main queue (or another queue): one-shot or
// repeating, with a fire date that can be set again, and invalidation. A
// timer aimed at a serial queue may be set and invalidated from any thread;
// its function runs on the queue, never while the timer's own state is
// locked.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats,
                                            std::function<void(Timer&)> fn,
                                            DispatchQueue* queue = nullptr);
    // An unscheduled timer; start() schedules it.
    static std::shared_ptr<Timer> make(double interval, bool repeats,
                                       std::function<void(Timer&)> fn,
                                       DispatchQueue* queue = nullptr);
    ~Timer();

    void start();                  // first fire after `interval`
    void fire();                   // fires now (repeating timers keep their schedule)
    void invalidate();
    bool isValid() const;
    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // Fire date in the monotonic seconds of Scheduler::now(); setting it
    // re-arms the timer for that moment (a distant date pauses it).
    double fireDate() const;
    void setFireDate(double when);
    static constexpr double distantFuture() { return 1e300; }

private:
    Timer(double interval, bool repeats, std::function<void(Timer&)> fn, DispatchQueue* queue);
    void armLocked(double when);
    void onFire(WorkId id);

    mutable std::mutex m_mutex;   // the fire date, the work and validity
    double m_interval;
    bool m_repeats;
    std::function<void(Timer&)> m_fn;
    DispatchQueue* m_queue;
    double m_fireDate = distantFuture();
    WorkId m_work = 0;
    bool m_valid = true;
};

} // namespace kit
