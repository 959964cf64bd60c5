/*
 * Posts to the shared default center and checks which observers run, on which thread and in what
 * order, and how removal silences them.
 */
#include "kit/foundation/NotificationCenter.h"

#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace kit;

TEST(NotificationCenter, PostRunsObserversOnThePostingThreadInOrder) {
    auto& nc = NotificationCenter::defaultCenter();
    QStringList log;
    std::thread::id ranOn;
    nc.addObserver("n", [&](const Notification& n) { log << "1:" + n.userInfo.value("k").toString(); ranOn = std::this_thread::get_id(); });
    nc.addObserver("n", [&](const Notification&) { log << "2"; });
    nc.addObserver("other", [&](const Notification&) { log << "x"; });
    std::thread t([&] { nc.post("n", {}, {{"k", "v"}}); });
    std::thread::id worker = t.get_id();
    // The join must come before log and ranOn are read, since the observers write them on the
    // worker thread.
    t.join();
    EXPECT_EQ(log, (QStringList{"1:v", "2"}));
    EXPECT_EQ(ranOn, worker);
}

TEST(NotificationCenter, RemovalByTokenOwnerAndOwnerDestruction) {
    auto& nc = NotificationCenter::defaultCenter();
    int calls = 0;
    int owner = 0;
    {
        ObserverToken token(nc.addObserver("n", [&](const Notification&) { ++calls; }));
        nc.post("n");
    }
    nc.addObserver("n", [&](const Notification&) { ++calls; }, &owner);
    auto* q = new QObject;
    nc.addObserver("n", q, [&](const Notification&) { ++calls; });
    nc.post("n");
    // One call came while the token was in scope, two from the observers tied to owner and q; the
    // scoped one is already gone by the second post.
    EXPECT_EQ(calls, 3);
    nc.removeObserver(&owner);
    delete q;
    nc.post("n");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(nc.observerCount("n"), 0u);
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
    auto& nc = NotificationCenter::defaultCenter();
    int second = 0;
    ObserverId b = 0;
    // b is captured by reference, so it can be filled in after this observer is registered and
    // before post runs.
    nc.addObserver("n", [&](const Notification&) { nc.removeObserver(b); });
    b = nc.addObserver("n", [&](const Notification&) { ++second; });
    nc.post("n");
    EXPECT_EQ(second, 0);
}
