/*
 * Checks delayed work, timers, the wall clock, serial queues and threads kept off their caller's
 * CPU. Most tests use a manual clock: after(), Timer and schedule() put work in the one shared
 * Scheduler, and test::advance() moves its time and runs what falls due on the way. Expected times
 * such as 0.3 or 12.9 count from zero, so the clock has to stand there when a test starts. The
 * thread tests depend on real CPU masks instead.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>

using namespace kit;

TEST(Clock, AdvanceRunsDueWorkInTimeOrderWithTiesInSchedulingOrder) {
    QStringList log;
    after(0.3, [&] { log << "b"; });
    // Runs at 0.1 and schedules a2 for 0.2, still within the advance to 0.25. A delay counted from
    // the end of the advance would put a2 at 0.35, after both checks.
    after(0.1, [&] { log << "a"; after(0.1, [&] { log << "a2"; }); });
    after(0.3, [&] { log << "c"; });
    async([&] { log << "now"; });
    test::advance(0.25);
    EXPECT_EQ(log, (QStringList{"now", "a", "a2"}));
    test::advance(0.05);
    EXPECT_EQ(log, (QStringList{"now", "a", "a2", "b", "c"}));
    EXPECT_NEAR(monotonicNow(), 0.3, 1e-9);
}

TEST(Clock, CancelledWorkNeverRuns) {
    int runs = 0;
    WorkId id = after(1, [&] { ++runs; });
    EXPECT_TRUE(Scheduler::instance().isPending(id));
    Scheduler::instance().cancel(id);
    test::advance(2);
    EXPECT_EQ(runs, 0);
}

TEST(Clock, ResetSurvivesDroppedWorkThatCancelsOtherWork) {
    // Work owning a timer whose owner stops it when the work is dropped, as
    // a screen held by a pending transition does.
    struct StopsOnDrop {
        std::shared_ptr<Timer> timer;
        ~StopsOnDrop() { timer->invalidate(); }
    };
    auto owner = std::make_shared<StopsOnDrop>();
    owner->timer = Timer::scheduled(1.0, true, [](Timer&) {});
    for (int i = 0; i < 50; ++i) after(5 + i, [] {});
    after(3, [owner] {});
    // The queued closure now holds the last reference, so dropping it inside reset() destroys the
    // owner, whose destructor cancels the timer while the scheduler is still clearing its work.
    owner.reset();
    Scheduler::instance().reset();
    EXPECT_EQ(Scheduler::instance().pendingCount(), 0u);
    int runs = 0;
    after(1, [&] { ++runs; });
    test::advance(1);
    EXPECT_EQ(runs, 1);
}

TEST(Clock, RepeatingTimerWithResetFireDate) {
    QList<double> fires;
    auto t = Timer::scheduled(1.0, true, [&](Timer&) { fires << monotonicNow(); });
    test::advance(2.5);
    EXPECT_EQ(fires, (QList<double>{1.0, 2.0}));
    // Pausing by a distant date, then resuming at an exact moment.
    t->setFireDate(Timer::distantFuture());
    // The clock now reads 12.5, so the new fire date is 12.9. The one-second interval counts on
    // from there, giving 13.9 before the advance ends at 14.0.
    test::advance(10);
    EXPECT_EQ(fires.size(), 2);
    t->setFireDate(monotonicNow() + 0.4);
    test::advance(1.5);
    EXPECT_EQ(fires, (QList<double>{1.0, 2.0, 12.9, 13.9}));
    t->invalidate();
    test::advance(5);
    EXPECT_EQ(fires.size(), 4);
    EXPECT_FALSE(t->isValid());
}

TEST(Clock, OneShotTimerInvalidatesItselfAndDestroyedTimerDoesNotFire) {
    int a = 0, b = 0;
    auto once = Timer::scheduled(1, false, [&](Timer& t) { ++a; EXPECT_FALSE(t.isValid()); });
    {
        // The handle owns the timer: leaving this scope destroys it before its second is up, which
        // is why once is kept in a variable.
        auto gone = Timer::scheduled(1, false, [&](Timer&) { ++b; });
    }
    test::advance(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(Clock, WallClockFollowsVirtualTime) {
    // Thirty seconds before midnight, so 45 s of virtual time must carry into the next day:
    // 00:00:15.
    setWallClockBase(QDateTime(QDate(2026, 5, 1), QTime(23, 59, 30), QTimeZone(8 * 3600)));
    test::advance(45);
    EXPECT_EQ(currentDateTime().toTimeZone(QTimeZone(8 * 3600)).toString("yyyy-MM-dd HH:mm:ss"),
              QString("2026-05-02 00:00:15"));
}

TEST(SerialQueue, RunsInOrderOnItsOwnThreadAndSyncIsInlineOnItself) {
    SerialQueue q("test");
    // Needs no lock: each push runs on the queue, and the sync returns only after the 100 blocks
    // queued before it. The nested sync adds the 101st entry, at the end.
    std::vector<int> seen;
    std::atomic<bool> onQueue{false};
    for (int i = 0; i < 100; ++i) q.async([&, i] { seen.push_back(i); });
    q.sync([&] {
        onQueue = q.isCurrent();
        // A sync from the queue itself must not deadlock.
        q.sync([&] { seen.push_back(-1); });
    });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(q.isCurrent());
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(SerialQueue, TimerAimedAtAQueueRunsThereUnderTheManualClock) {
    SerialQueue q("timers");
    std::atomic<bool> ranOnQueue{false};
    Scheduler::instance().schedule(200, [&] { ranOnQueue = q.isCurrent(); }, &q);
    test::advance(199);
    EXPECT_FALSE(ranOnQueue);
    test::advance(1);
    // Read straight after advance(), so advance() has to wait for work it hands to another thread.
    EXPECT_TRUE(ranOnQueue);
}

TEST(Clock, RealClockRunsMainWorkFromOtherThreads) {
    Scheduler::instance().setManual(false);
    std::atomic<bool> ran{false};
    std::thread t([&] { after(0.01, [&] { ran = isMainThread(); }); });
    t.join();
    // The work is due on the main thread, which has to keep serving it while it waits. A failed
    // wait does not end the test, so the manual clock is put back either way.
    EXPECT_TRUE(test::waitUntil([&] { return ran.load(); }, 5000));
    Scheduler::instance().setManual(true);
}

namespace {
// Process id 0 means the calling thread, so called inside a worker this gives the worker's own
// mask.
cpu_set_t allowedCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return cpus;
}
} // namespace

TEST(BesideThread, RunsOffTheCallersCpuFromItsStartAndIsWaitedForAsItGoes) {
    const cpu_set_t callers = allowedCpus();
    cpu_set_t workers;
    CPU_ZERO(&workers);
    std::atomic<bool> done{false};
    {
        BesideThread thread([&] {
            workers = allowedCpus();
            // Long enough that a destructor which did not wait would leave done false at the
            // check.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
        });
    }
    EXPECT_TRUE(done);
    if (CPU_COUNT(&callers) < 2) GTEST_SKIP() << "the test may use one CPU only";
    // Every CPU the caller may use but the one it was on.
    cpu_set_t both;
    CPU_AND(&both, &workers, &callers);
    // An intersection equal to the workers' set means they gained no CPU the caller lacks. With
    // four allowed, the worker has three.
    EXPECT_TRUE(CPU_EQUAL(&both, &workers));
    EXPECT_EQ(CPU_COUNT(&workers), CPU_COUNT(&callers) - 1);
}

TEST(BesideThread, KeepsTheOnlyCpuTheCallerMayUse) {
    const cpu_set_t before = allowedCpus();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    cpu_set_t workers;
    CPU_ZERO(&workers);
    bool ranElsewhere = false;
    const pthread_t caller = pthread_self();
    {
        BesideThread thread([&] {
            workers = allowedCpus();
            ranElsewhere = !pthread_equal(pthread_self(), caller);
        });
    }
    // Undone before the checks, so the rest of the run is not left pinned to one CPU.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(CPU_EQUAL(&workers, &one));
}
