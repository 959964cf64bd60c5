// The login session is changed on the main thread (sign-in, profile, sign-out)
// while push queues read who is signed in. Under AddressSanitizer a reader that
// touches a record being replaced is reported as a use after free.

#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"
#include "session/UserCenter.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using session::UserCenter;

// Runs worker threads against the shared login session and push message store while the main
// thread changes them. In the first test the readers take snapshots of the session while the main
// thread signs in and out; in the second, writers add messages while the main thread reads, marks
// and syncs. Each test joins its threads before checking the end state, and resets the shared
// objects last.
TEST(SessionRaceTest, PushQueuesReadTheSessionWhileItSignsInAndOut) {
    PushSession::setProvider(nullptr);
    UserCenter::resetShared();
    auto& center = UserCenter::shareCenter();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const PushSession::Info info = PushSession::current();
                // A token and a user id always come from the same sign-in.
                const QString id = info.userId.toString();
                // User "7" must come with token "T-7"; a snapshot pairing it with "T-6" counts as
                // torn. Signed-out or empty ones are skipped, as they have no pair to compare.
                if (info.isLogined && !id.isEmpty() && info.authToken != QStringLiteral("T-") + id) ++torn;
                ++reads;
            }
        });
    }
    // Runs at least 400 sign-ins, and longer until 1000 reads are in, so that slowly starting
    // readers still overlap the changes.
    for (int i = 0; i < 400 || reads.load() < 1000; ++i) {
        const QString id = QString::number(i);
        auto user = std::make_shared<session::User>();
        user->authToken = QStringLiteral("T-") + id;
        user->userId = id;
        center.setUser(user);
        auto profile = std::make_shared<session::Profile>();
        profile->userId = id;
        center.setProfile(profile);
        center.clearUserState();
        // Ends the loop even if the readers hardly get to run.
        if (i > 100000) break;
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(PushSession::current().isLogined);
    center.waitForPendingSaves();
    UserCenter::resetShared();
}

TEST(SessionRaceTest, NoticesFromPushQueuesWhileTheMainThreadReadsAndSignsOut) {
    kit::UserDefaults::resetStandard();
    // The fixed user "42" matches the id given to addMessage and the end of the defaults key read
    // below.
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });
    PushMessageManager::resetForTesting();
    auto& store = PushMessageManager::shareInstance();

    constexpr int kThreads = 3;
    constexpr int kEach = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&store, t] {
            for (int i = 0; i < kEach; ++i) {
                auto m = std::make_shared<PushMessage>(QVariantMap{{"title", QStringLiteral("%1-%2").arg(t).arg(i)}});
                store.addMessage(m, QStringLiteral("42"));
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        const auto list = store.messages();
        // QList::last() needs a non-empty list, and no writer may have added a message yet.
        if (!list.isEmpty()) store.markRead(list.last());
        if (i == 100) store.syncMessages();
    }
    for (auto& w : writers) w.join();
    store.waitForPendingWrites();
    // 3 threads with 300 messages each make 900, in memory and in the stored list alike.
    EXPECT_EQ(store.messages().size(), kThreads * kEach);
    EXPECT_EQ(kit::UserDefaults::standard().value(QStringLiteral("keyForUserDefaultsForPushMessage42")).toList().size(),
              kThreads * kEach);
    PushMessageManager::resetForTesting();
    PushSession::setProvider(nullptr);
}
