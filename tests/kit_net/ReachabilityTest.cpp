/*
 * Pins the network status through a static test override, takes one monitor through a start,
 * several changes, a stop and a restart, and compares what its handler and the notification centre
 * receive. Reports are queued for the main thread, so each expectation about them follows a drain
 * of the main queue. The second test leaves the status unpinned and checks that the first report
 * agrees with the platform's own answer.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/Reachability.h"
#include "kit/testing/Testing.h"

#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace kit;

namespace {

class ReachabilityTest : public ::testing::Test {
protected:
    // The pinned status is static and would outlive the test; the unpinned test needs the
    // platform's own.
    void TearDown() override { Reachability::resetForTesting(); }
};

TEST_F(ReachabilityTest, ReportsOnceAtStartThenOncePerChangeOnTheMainThread) {
    Reachability::setStatusForTesting(Reachability::ViaWiFi);
    QList<int> seen;
    QList<int> notices;
    bool offMain = false;
    ObserverToken token(NotificationCenter::defaultCenter().addObserver(
        Reachability::didChangeNotification(),
        [&](const Notification& n) { notices << n.userInfo.value("status").toInt(); }));

    Reachability r;
    r.setStatusHandler([&](Reachability::Status s) {
        if (!isMainThread()) offMain = true;
        seen << s;
    });
    EXPECT_EQ(r.status(), Reachability::Unknown);
    // Started from another thread, as push modules do from their queues.
    QThread* t = QThread::create([&] { r.start(); });
    t->start();
    t->wait();
    delete t;
    EXPECT_TRUE(seen.isEmpty());   // reports come on a later main-queue turn
    kit::test::drainMain();
    EXPECT_EQ(seen, (QList<int>{2}));

    // Setting the same status twice must add a single 1, not two; the later NotReachable then adds
    // 0.
    Reachability::setStatusForTesting(Reachability::ViaCellular);
    Reachability::setStatusForTesting(Reachability::ViaCellular);
    kit::test::drainMain();
    Reachability::setStatusForTesting(Reachability::NotReachable);
    kit::test::drainMain();
    EXPECT_EQ(seen, (QList<int>{2, 1, 0}));
    EXPECT_EQ(notices, (QList<int>{2, 1, 0}));
    EXPECT_EQ(r.status(), Reachability::NotReachable);
    EXPECT_FALSE(offMain);

    // A stopped monitor misses the change to WiFi, so the count stays at 3 even after a drain.
    r.stop();
    Reachability::setStatusForTesting(Reachability::ViaWiFi);
    kit::test::drainMain();
    EXPECT_EQ(seen.size(), 3);

    // A new start reports the current status again, even if unchanged.
    r.start();
    kit::test::drainMain();
    EXPECT_EQ(seen, (QList<int>{2, 1, 0, 2}));
}

TEST_F(ReachabilityTest, UnpinnedMonitorStartsFromThePlatformStatus) {
    // Loopback-only test machines still reach local services.
    Reachability::Status s = Reachability::currentStatus();
    EXPECT_TRUE(s == Reachability::ViaWiFi || s == Reachability::ViaCellular || s == Reachability::NotReachable);
    Reachability r;
    std::optional<Reachability::Status> first;
    // Keeps the first report only, so a later platform change cannot overwrite the value under
    // test.
    r.setStatusHandler([&](Reachability::Status st) { if (!first) first = st; });
    r.start();
    kit::test::drainMain();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, s);
}

} // namespace
