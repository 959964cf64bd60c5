/*
 * Runs searches one after another through a State shared by the caller's thread, the queue and the
 * scheduled pauses. pump moves the oldest waiting search into running, attempt offers it to start,
 * and finish posts the report to the main thread and calls pump for the next. These steps carry
 * the epoch they began in and compare it under the mutex, so stop ends old ones by raising the
 * number. They hold the State by shared_ptr, so a step that outlasts the worker still has valid
 * memory to look at.
 */
#include "NearbySearchWorker.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <deque>
#include <mutex>
#include <optional>

namespace home {

namespace {
struct Job {
    kit::NearbySearchOption option;
    NearbySearchWorker::Report report;
};
} // namespace

struct NearbySearchWorker::State {
    std::mutex mutex;
    Start start;
    std::deque<Job> waiting;
    std::optional<Job> running;
    quint64 epoch = 0;          // one per stop(): steps of an earlier epoch do nothing
    kit::WorkId wake = 0;       // the pause after a refused attempt
    kit::SerialQueue* queue = nullptr;

    // Starts the next waiting search when none runs.
    static void pump(const std::shared_ptr<State>& s);
    // Attempt `n` (1-based) of the running search, on the queue.
    static void attempt(const std::shared_ptr<State>& s, quint64 epoch, int n);
    static void finish(const std::shared_ptr<State>& s, quint64 epoch, bool accepted);
};

void NearbySearchWorker::State::pump(const std::shared_ptr<State>& s) {
    quint64 epoch;
    {
        std::lock_guard lock(s->mutex);
        // A set running is also the busy mark: further calls return here, and the call made by
        // finish picks up the next search.
        if (s->running || s->waiting.empty() || !s->queue) return;
        s->running = std::move(s->waiting.front());
        s->waiting.pop_front();
        epoch = s->epoch;
    }
    s->queue->async([s, epoch] { attempt(s, epoch, 1); });
}

void NearbySearchWorker::State::attempt(const std::shared_ptr<State>& s, quint64 epoch, int n) {
    kit::NearbySearchOption option;
    Start start;
    {
        std::lock_guard lock(s->mutex);
        if (s->epoch != epoch || !s->running) return;
        s->wake = 0;
        option = s->running->option;
        start = s->start;
    }
    // Called without the mutex, so search, stop and pendingCount do not wait for a slow start; the
    // epoch is checked again afterwards because stop may have run meanwhile.
    const bool accepted = start && start(option);
    if (accepted) {
        finish(s, epoch, true);
        return;
    }
    std::lock_guard lock(s->mutex);
    if (s->epoch != epoch) return;
    // The pause follows every refused attempt, the last one too.
    s->wake = kit::Scheduler::instance().schedule(kPause, [s, epoch, n] {
        // Ten refusals mean ten pauses of 3 s, so a false report comes after 30 s of pauses.
        if (n < kAttempts) attempt(s, epoch, n + 1);
        else finish(s, epoch, false);
    }, s->queue);
}

void NearbySearchWorker::State::finish(const std::shared_ptr<State>& s, quint64 epoch, bool accepted) {
    Report report;
    {
        std::lock_guard lock(s->mutex);
        if (s->epoch != epoch || !s->running) return;
        report = std::move(s->running->report);
        s->running.reset();
    }
    kit::async([s, epoch, report = std::move(report), accepted] {
        {
            std::lock_guard lock(s->mutex);
            // A stop between posting and delivery still silences the report.
            if (s->epoch != epoch) return;
        }
        if (report) report(accepted);
    });
    pump(s);
}

NearbySearchWorker::NearbySearchWorker(Start start) : d(std::make_shared<State>()) { d->start = std::move(start); }

NearbySearchWorker::~NearbySearchWorker() {
    stop();
    m_queue.reset();   // lets what is queued end (it does nothing now), joins the thread
    std::lock_guard lock(d->mutex);
    d->queue = nullptr;
}

void NearbySearchWorker::search(const kit::NearbySearchOption& option, Report report) {
    if (!m_queue) {
        m_queue = std::make_unique<kit::SerialQueue>(QStringLiteral("nearby search"));
        std::lock_guard lock(d->mutex);
        d->queue = m_queue.get();
    }
    {
        std::lock_guard lock(d->mutex);
        d->waiting.push_back({option, std::move(report)});
    }
    State::pump(d);
}

void NearbySearchWorker::cancelWaiting() {
    std::lock_guard lock(d->mutex);
    d->waiting.clear();
}

void NearbySearchWorker::stop() {
    std::lock_guard lock(d->mutex);
    ++d->epoch;
    d->waiting.clear();
    d->running.reset();
    if (d->wake) kit::Scheduler::instance().cancel(d->wake);
    d->wake = 0;
}

int NearbySearchWorker::pendingCount() const {
    std::lock_guard lock(d->mutex);
    // The count drops in finish, before the report has been delivered.
    return int(d->waiting.size()) + (d->running ? 1 : 0);
}

} // namespace home
