/*
 * Runs delayed work from one Scheduler, on real elapsed time or on a virtual clock that advance()
 * moves. Work waits in a map sorted by due time, and a second table leads from its id to its key
 * for cancelling. In real time one QTimer is armed for the earliest item; its timeout dispatches
 * what is due and arms it again. Timer builds on this by scheduling one piece of work per firing.
 * The wall clock follows the virtual clock in manual mode, so dates and timers move together.
 */
#include "Clock.h"
#include "DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>
#include <unordered_map>

namespace kit {

namespace {
// The sequence number breaks ties, so work due at the same moment runs in the order it was
// scheduled and no two keys are equal.
struct Key {
    double due;
    std::uint64_t seq;
    bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
};
struct Item {
    WorkId id;
    std::function<void()> fn;
    // Not owned: the queue has to live until the item is dispatched or dropped. Null means the
    // main queue.
    DispatchQueue* queue;
};
} // namespace

struct Scheduler::Impl {
    // Recursive because destroying a callback under the lock, as cancel() does, may release
    // something that cancels other work on the same thread.
    mutable std::recursive_mutex mutex;
    std::map<Key, Item> items;
    std::unordered_map<WorkId, Key> index;
    std::uint64_t nextSeq = 1;
    bool manual = false;
    double virtualNow = 0;
    QElapsedTimer elapsed;
    // The timer belongs to the application object; the pointer turns null when that goes, and
    // ensureTimer() can then make one for a new application.
    QPointer<QTimer> timer;
    bool rearmPosted = false;

    double nowLocked() const {
        return manual ? virtualNow : double(elapsed.nsecsElapsed()) / 1e9;
    }

    // Takes the earliest item due at or before `limit`, or returns false.
    bool takeDue(double limit, double& due, Item& out) {
        // The item leaves both tables before it runs, so from then on isPending() is false and
        // cancel() has no effect on it. The caller dispatches it after the lock is released.
        std::lock_guard lock(mutex);
        if (items.empty()) return false;
        auto it = items.begin();
        if (it->first.due > limit) return false;
        due = it->first.due;
        out = std::move(it->second);
        index.erase(out.id);
        items.erase(it);
        return true;
    }

    // Main-queue work runs right here on the calling thread; other work is handed to its queue.
    static void dispatch(Item& item) {
        if (!item.queue || &*item.queue == &DispatchQueue::main()) {
            if (item.fn) item.fn();
        } else {
            item.queue->async(std::move(item.fn));
        }
    }

    void ensureTimer() {
        if (timer || !QCoreApplication::instance()) return;
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, t, [this] { onTimer(); });
        timer = t;
    }

    void onTimer() {
        // Runs what was due when the timer fired; work it schedules for "now"
        // waits for the next turn, as on a run loop.
        double limit;
        std::uint64_t seqLimit;
        {
            std::lock_guard lock(mutex);
            if (manual) return;
            limit = nowLocked();
            // If nextSeq is 8 now, work scheduled by the callbacks below gets 8 or more and is
            // left for a later turn.
            seqLimit = nextSeq;
        }
        Item item;
        while (true) {
            // Take the earliest item due by `limit` that was scheduled before this turn.
            bool found = false;
            {
                std::lock_guard lock(mutex);
                // The search starts over for each item because the callback just run may have
                // added or cancelled work, so no iterator is kept across a dispatch.
                for (auto it = items.begin(); it != items.end() && it->first.due <= limit; ++it) {
                    if (it->first.seq < seqLimit) {
                        item = std::move(it->second);
                        index.erase(item.id);
                        items.erase(it);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) break;
            dispatch(item);
        }
        rearm();
    }

    void rearm() {
        std::lock_guard lock(mutex);
        rearmPosted = false;
        if (manual) return;
        ensureTimer();
        if (!timer) return;
        if (items.empty()) { timer->stop(); return; }
        double wait = items.begin()->first.due - nowLocked();
        // Rounds up so the timer does not fire before the item is due: a wait of 0.0015 s gives
        // 1.5 + 0.999, cut to 2 ms. The cap keeps very long waits within int; a timeout that comes
        // too early finds nothing due and arms again.
        int ms = wait <= 0 ? 0 : int(std::min(wait * 1000.0 + 0.999, 2.0e9));
        timer->start(ms);
    }

    // A QTimer has to be started from its own thread, so other threads post the rearming to the
    // application's thread. rearmPosted merges several such requests into one.
    void requestRearm() {
        if (manual) return;
        if (QThread::currentThread() == (QCoreApplication::instance()
                                             ? QCoreApplication::instance()->thread()
                                             : nullptr)) {
            rearm();
            return;
        }
        if (rearmPosted || !QCoreApplication::instance()) return;
        rearmPosted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { rearm(); },
                                  Qt::QueuedConnection);
    }
};

Scheduler& Scheduler::instance() {
    // Never destroyed: objects destroyed at exit (statics, queues' last work)
    // may still cancel their timers into it.
    static Scheduler* s = new Scheduler;
    return *s;
}

Scheduler::Scheduler() : d(std::make_unique<Impl>()) { d->elapsed.start(); }

double Scheduler::now() const {
    std::lock_guard lock(d->mutex);
    return d->nowLocked();
}

// The id is the sequence number, which starts at 1, so 0 can stand for "no work" in Timer.
WorkId Scheduler::schedule(double delay, std::function<void()> fn, DispatchQueue* queue) {
    WorkId id;
    bool newEarliest;
    {
        std::lock_guard lock(d->mutex);
        // Written as a negation so that NaN becomes 0 along with negative delays; a NaN due time
        // would break the map's ordering.
        if (!(delay > 0)) delay = 0;
        Key key{d->nowLocked() + delay, d->nextSeq++};
        id = key.seq;
        d->items.emplace(key, Item{id, std::move(fn), queue});
        d->index.emplace(id, key);
        newEarliest = d->items.begin()->first.seq == key.seq;
    }
    // Later items need no rearming, since the timer already wakes for an earlier one. Called after
    // the lock is released.
    if (newEarliest) d->requestRearm();
    return id;
}

// An id that is unknown or has already run is ignored. The QTimer is left as armed; at worst it
// wakes with nothing due.
void Scheduler::cancel(WorkId id) {
    std::lock_guard lock(d->mutex);
    auto it = d->index.find(id);
    if (it == d->index.end()) return;
    d->items.erase(it->second);
    d->index.erase(it);
}

bool Scheduler::isPending(WorkId id) const {
    std::lock_guard lock(d->mutex);
    return d->index.count(id) != 0;
}

bool Scheduler::isManual() const {
    std::lock_guard lock(d->mutex);
    return d->manual;
}

void Scheduler::setManual(bool manual) {
    {
        std::lock_guard lock(d->mutex);
        if (d->manual == manual) return;
        double now = d->nowLocked();
        d->manual = manual;
        if (manual) {
            // The virtual clock takes over at the current time, so pending work keeps its
            // remaining delay.
            d->virtualNow = now;
        } else {
            // Keep relative due times when going back to real time.
            double realNow = double(d->elapsed.nsecsElapsed()) / 1e9;
            std::map<Key, Item> moved;
            // With virtual time 10 and real time 50, an item due at 12 moves to 52 and still has 2
            // seconds to go. Sequence numbers stay, so ids and ties are unaffected, but the index
            // holds whole keys and has to be rebuilt.
            for (auto& [k, v] : d->items) moved.emplace(Key{k.due - now + realNow, k.seq}, std::move(v));
            d->items = std::move(moved);
            d->index.clear();
            for (auto& [k, v] : d->items) d->index.emplace(v.id, k);
        }
    }
    if (!manual) d->requestRearm();
}

// Steps through the due items in order, setting the clock to each one's due time before running
// it. Work added on the way also runs if it falls within the span: in advance(3) from 0, an item
// at 1 that schedules another 1 second later sees that one run at 2.
void Scheduler::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(d->mutex);
        target = d->virtualNow + std::max(0.0, seconds);
    }
    double due;
    Item item;
    while (d->takeDue(target, due, item)) {
        {
            std::lock_guard lock(d->mutex);
            // Overdue items run at the current virtual time; the clock is not turned back for
            // them.
            if (due > d->virtualNow) d->virtualNow = due;
        }
        Impl::dispatch(item);
    }
    std::lock_guard lock(d->mutex);
    d->virtualNow = target;
}

void Scheduler::drainMain() {
    double due;
    Item item;
    while (true) {
        // Read afresh each round, so work that a callback schedules without delay also runs before
        // this returns.
        double limit = now();
        if (!d->takeDue(limit, due, item)) break;
        Impl::dispatch(item);
    }
}

void Scheduler::reset() {
    // The dropped work is destroyed after the lock and outside the tables:
    // what it owns may cancel other work (a timer's owner invalidating it)
    // while it goes.
    decltype(d->items) dropped;
    {
        std::lock_guard lock(d->mutex);
        dropped.swap(d->items);
        d->index.clear();
        // nextSeq is not restarted, so an id kept from before the reset cannot match new work.
        if (d->manual) d->virtualNow = 0;
    }
}

std::size_t Scheduler::pendingCount() const {
    std::lock_guard lock(d->mutex);
    return d->items.size();
}

WorkId after(double seconds, std::function<void()> fn) {
    return Scheduler::instance().schedule(seconds, std::move(fn), nullptr);
}

// Even with no delay the work goes through the scheduler and does not run inside this call.
WorkId async(std::function<void()> fn) {
    return Scheduler::instance().schedule(0, std::move(fn), nullptr);
}

// Without an application object there is no main thread to compare with, and the answer is false.
bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

double monotonicNow() { return Scheduler::instance().now(); }

namespace {
std::mutex g_wallMutex;
QDateTime g_wallBase;          // wall time at virtual time 0 (manual clock)
QTimeZone g_zone;              // invalid: system zone
QString g_localeName;
}

QDateTime currentDateTime() {
    auto& s = Scheduler::instance();
    std::lock_guard lock(g_wallMutex);
    QTimeZone zone = g_zone.isValid() ? g_zone : QTimeZone::systemTimeZone();
    if (s.isManual()) {
        QDateTime base = g_wallBase.isValid()
                             ? g_wallBase
                             : QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone(8 * 3600));
        // With the default base of 09:00, advancing 90 seconds from virtual time 0 gives 09:01:30.
        // Changing the zone alters how the moment is shown, not the moment.
        qint64 ms = qint64(s.now() * 1000.0);
        return base.addMSecs(ms).toTimeZone(zone);
    }
    return QDateTime::currentDateTime().toTimeZone(zone);
}

void setWallClockBase(const QDateTime& base) {
    // `base` is "now": store it as the wall time at virtual time 0.
    double now = Scheduler::instance().now();
    std::lock_guard lock(g_wallMutex);
    // If the clock stands at 10 s and `base` is 09:00:00, 08:59:50 is stored, and adding the 10 s
    // back gives 09:00:00.
    g_wallBase = base.addMSecs(-qint64(now * 1000.0));
}

QTimeZone currentTimeZone() {
    std::lock_guard lock(g_wallMutex);
    return g_zone.isValid() ? g_zone : QTimeZone::systemTimeZone();
}

void setCurrentTimeZone(const QTimeZone& zone) {
    std::lock_guard lock(g_wallMutex);
    g_zone = zone;
}

QString currentLocaleName() {
    std::lock_guard lock(g_wallMutex);
    return g_localeName.isEmpty() ? QLocale().name() : g_localeName;
}

void setCurrentLocaleName(const QString& name) {
    std::lock_guard lock(g_wallMutex);
    g_localeName = name;
}

// ---------------------------------------------------------------- Timer

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> fn, DispatchQueue* queue)
    : m_interval(interval), m_repeats(repeats), m_fn(std::move(fn)), m_queue(queue) {}

// Scheduled work holds a weak reference, so it does not keep the timer alive; this removes the
// entry left in the scheduler.
Timer::~Timer() {
    if (m_work) Scheduler::instance().cancel(m_work);
}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, std::function<void(Timer&)> fn,
                                   DispatchQueue* queue) {
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(fn), queue));
}

// The caller has to keep the returned pointer: if it is dropped, the timer is destroyed and its
// pending work cancelled.
std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats,
                                        std::function<void(Timer&)> fn, DispatchQueue* queue) {
    auto t = make(interval, repeats, std::move(fn), queue);
    t->start();
    return t;
}

void Timer::start() {
    std::lock_guard lock(m_mutex);
    if (!m_valid) return;
    armLocked(Scheduler::instance().now() + std::max(0.0, m_interval));
}

// The caller holds m_mutex. Earlier work is cancelled first, so a timer has at most one entry in
// the scheduler. A date of distantFuture() or later leaves the timer valid but with nothing
// scheduled.
void Timer::armLocked(double when) {
    auto& s = Scheduler::instance();
    if (m_work) s.cancel(m_work);
    m_work = 0;
    m_fireDate = when;
    if (!m_valid || when >= distantFuture()) return;
    std::weak_ptr<Timer> weak = weak_from_this();
    // The id is known only once schedule() has returned, so the callback gets it through this
    // shared holder.
    auto holder = std::make_shared<WorkId>(0);
    m_work = s.schedule(when - s.now(), [weak, holder] {
        if (auto self = weak.lock()) self->onFire(*holder);
    }, m_queue);
    *holder = m_work;
}

void Timer::onFire(WorkId id) {
    auto keep = shared_from_this();
    {
        std::lock_guard lock(m_mutex);
        // Work already handed to a queue can arrive after the timer was invalidated or rearmed;
        // its id then no longer matches and it is dropped.
        if (!m_valid || id != m_work) return;
        m_work = 0;
        if (m_repeats) {
            double now = Scheduler::instance().now();
            double step = m_interval > 0 ? m_interval : 0.0001;
            // Counts from the planned date, not from now, so lateness does not add up. With
            // interval 10, a planned date of 20 and now 47, next goes 30, 40, 50: missed firings
            // are skipped and the rhythm stays.
            double next = m_fireDate + step;
            while (next <= now && m_interval > 0) next += step;
            if (next <= now) next = now + step;
            // Armed before the callback runs, so the callback can still invalidate the timer or
            // move its date.
            armLocked(next);
        } else {
            m_valid = false;
            m_fireDate = distantFuture();
        }
    }
    // Called with m_mutex released, so the callback can use the timer and does not hold up other
    // threads.
    if (m_fn) m_fn(*this);
}

// Runs the callback at once on the calling thread, not on the timer's queue. A repeating timer
// keeps its planned date; a one-shot timer is invalidated first so that it does not fire again.
void Timer::fire() {
    auto keep = shared_from_this();
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid) return;
    }
    if (!m_repeats) invalidate();
    if (m_fn) m_fn(*this);
}

// m_fn is kept, because the callback may be invalidating its own timer while it runs.
void Timer::invalidate() {
    std::lock_guard lock(m_mutex);
    m_valid = false;
    if (m_work) Scheduler::instance().cancel(m_work);
    m_work = 0;
}

bool Timer::isValid() const {
    std::lock_guard lock(m_mutex);
    return m_valid;
}

double Timer::fireDate() const {
    std::lock_guard lock(m_mutex);
    return m_fireDate;
}

// Replaces any pending firing. A date in the past gives a negative delay, which schedule() turns
// into 0, so the timer fires as soon as the scheduler next runs due work.
void Timer::setFireDate(double when) {
    std::lock_guard lock(m_mutex);
    if (!m_valid) return;
    armLocked(when);
}

} // namespace kit
