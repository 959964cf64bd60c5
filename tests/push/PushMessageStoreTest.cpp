// The per-user store of surgery notices: order, unread count, persistence,
// login and sign-out, dates, and use from several threads at once.

#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Test fixture in which 42 is signed in and user defaults start empty. Tests change the store
// through addMessage, markRead, removeMessage and login or sign-out notices, then compare two
// views: the list held in memory and the blocks archived under a user's key.
class PushMessageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UserDefaults::resetStandard();
        signIn(QStringLiteral("42"));
        // Comes after the defaults and the session are set. The store reads its list from the
        // defaults for the signed-in user, so an instance kept from an earlier test would carry
        // old messages along.
        PushMessageManager::resetForTesting();
    }
    void TearDown() override {
        PushMessageManager::resetForTesting();
        PushSession::setProvider(nullptr);
    }

    // Changes only what the session answers and posts nothing. The store learns of a login from
    // the notification or a usercenterLogin call, so tests can place a notice between the two
    // moments. The id may be a string or a number.
    void signIn(const QVariant& userId) {
        PushSession::setProvider([userId] { return PushSession::Info{true, QStringLiteral("tok"), userId}; });
    }

    // Makes a new record on each call, so two notices with equal titles are still separate
    // objects. The fixed time is 2015-06-12 00:00 UTC, in milliseconds.
    static std::shared_ptr<PushMessage> notice(const QString& title, bool read = false) {
        auto m = std::make_shared<PushMessage>(QVariantMap{{"title", title}, {"message", "m"}, {"time", "1434067200000"}});
        m->isRead = read;
        return m;
    }

    // Reads the defaults and not the store's list, so it shows what was really archived, also for
    // a user who is not signed in. A user with no stored value gives an empty list.
    static QStringList storedTitles(const QString& userId) {
        // The store gathers its writes and makes them later; without this wait the defaults could
        // still hold the state before the last change.
        PushMessageManager::shareInstance().waitForPendingWrites();
        QStringList titles;
        const QVariant stored = kit::UserDefaults::standard().value(QStringLiteral("keyForUserDefaultsForPushMessage") + userId);
        for (const QVariant& block : stored.toList()) {
            auto m = kit::KeyedUnarchiver::unarchiveObject<PushMessage>(block.toByteArray());
            // A block that cannot be unarchived keeps its place under a marker title, so a
            // comparison fails on it instead of seeing a shorter list.
            titles << (m ? m->title : QStringLiteral("<unreadable>"));
        }
        return titles;
    }

    static QStringList titles(const QList<std::shared_ptr<PushMessage>>& list) {
        QStringList out;
        for (const auto& m : list) out << m->title;
        return out;
    }
};

} // namespace

TEST_F(PushMessageStoreTest, KeepsNewestFirstAndCountsUnread) {
    auto& store = PushMessageManager::shareInstance();
    QList<qint64> seen;
    store.addUnReadObserver([&](qint64 n) { seen.append(n); });
    auto first = notice("first");
    store.addMessage(first, QStringLiteral("42"));
    store.addMessage(notice("second"), QStringLiteral("42"));
    EXPECT_EQ(titles(store.messages()), (QStringList{"second", "first"}));
    EXPECT_EQ(store.unReadNumber(), 2);
    EXPECT_EQ(storedTitles("42"), (QStringList{"second", "first"}));
    EXPECT_EQ(seen, (QList<qint64>{1, 2}));

    store.addMessage(first, QStringLiteral("42"));   // the same record is listed once
    EXPECT_EQ(store.messages().size(), 2);

    // Two unread become one. Removing the same record afterwards must not subtract again, or the
    // count would drop to 0 while "second" is still unread.
    store.markRead(first);
    EXPECT_EQ(store.unReadNumber(), 1);
    store.removeMessage(first);   // read: the count stays
    EXPECT_EQ(store.unReadNumber(), 1);
    // This notice is unread but not in the list, so removing it must leave the count at 1.
    store.removeMessage(notice("never listed"));
    EXPECT_EQ(store.unReadNumber(), 1);
    EXPECT_EQ(storedTitles("42"), QStringList{"second"});

    // Read flags survive the archive.
    kit::UserDefaults::standard().reload();
    // Drops the list in memory, so the next instance can build its messages and its count only
    // from the stored blocks.
    PushMessageManager::resetForTesting();
    auto& again = PushMessageManager::shareInstance();
    EXPECT_EQ(titles(again.messages()), QStringList{"second"});
    EXPECT_EQ(again.unReadNumber(), 1);
}

TEST_F(PushMessageStoreTest, FollowsSignOutAndLogin) {
    // User 7 has three stored messages, one of them read.
    signIn(7);
    auto& store = PushMessageManager::shareInstance();
    // Three messages with one read: whenever 7's list is loaded again below, the unread count has
    // to be 2.
    store.addMessage(notice("a", true), 7);
    store.addMessage(notice("b"), 7);
    store.addMessage(notice("c"), 7);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    signIn(QStringLiteral("42"));
    // Calls the login handler directly; the later logins of this test reach it through the
    // notification center.
    store.usercenterLogin(kit::Notification{QStringLiteral("LoginSuccessfullyNotification"),
                                            QVariantMap{{"userId", "42"}}, {}});
    store.addMessage(notice("mine"), QStringLiteral("42"));

    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);
    EXPECT_EQ(storedTitles("42"), QStringList{"mine"});   // nothing deleted

    // The session is switched before the notice is posted, as in the other logins by notice where
    // both change. The id is the number 7 here and the string "7" in the repeat below; both must
    // lead to the same stored list.
    signIn(7);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", 7}});
    EXPECT_EQ(titles(store.messages()), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(store.unReadNumber(), 2);

    // The same login again reloads; the count is not added up.
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", "7"}});
    // Adding the reloaded messages to the old count would give 4.
    EXPECT_EQ(store.unReadNumber(), 2);
    EXPECT_EQ(store.messages().size(), 3);

    // Another user with nothing stored never sees the list of the one before.
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", "99"}});
    // No sign-out came before this login, and the session still answers 7. The id in the notice
    // alone has to replace the list of 7 with the empty one of 99.
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);
    store.addMessage(notice("for 99"), QStringLiteral("99"));
    EXPECT_EQ(storedTitles("99"), QStringList{"for 99"});
    EXPECT_EQ(storedTitles("7"), (QStringList{"c", "b", "a"}));
}

TEST_F(PushMessageStoreTest, ANoticeIsStoredForTheUserOfItsPushLogin) {
    auto& store = PushMessageManager::shareInstance();
    // 42 is signed in, so this goes to 7's stored list without being shown or counted.
    store.addMessage(notice("old"), QStringLiteral("7"));
    // The owner is a number while the session holds the string "42"; they have to match for the
    // notice to be listed.
    store.addMessage(notice("mine"), 42);
    store.addMessage(notice("newer"), QStringLiteral("7"));
    EXPECT_EQ(titles(store.messages()), QStringList{"mine"});
    EXPECT_EQ(store.unReadNumber(), 1);
    EXPECT_EQ(storedTitles("42"), QStringList{"mine"});
    EXPECT_EQ(storedTitles("7"), (QStringList{"newer", "old"}));

    // Quick account switch: 42 signs out, 99 signs in, and a notice of 42's
    // push login (still up) arrives only then, before and after 99's login notice.
    PushSession::setProvider([] { return PushSession::Info{}; });
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    store.addMessage(notice("late 1"), 42);
    signIn(QStringLiteral("99"));
    // The session already answers 99, but the store has not had the login notice. The owner passed
    // in decides, so this must not end up with 99.
    store.addMessage(notice("late 2"), 42);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", "99"}});
    store.addMessage(notice("late 3"), 42);
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);
    EXPECT_TRUE(storedTitles("99").isEmpty());
    // Each late notice goes in front of what 42 already had stored, the same newest-first order as
    // in the list on screen.
    EXPECT_EQ(storedTitles("42"), (QStringList{"late 3", "late 2", "late 1", "mine"}));

    // Back as 7: the notices kept for 7 meanwhile are there.
    signIn(7);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", 7}});
    EXPECT_EQ(titles(store.messages()), (QStringList{"newer", "old"}));
}

TEST_F(PushMessageStoreTest, ANoticeWhileNobodyIsSignedInWaitsForItsOwnerAndOneWithoutOwnerIsNobodys) {
    auto& store = PushMessageManager::shareInstance();
    // Without an owner it cannot be told whose it is: listed, counted and
    // stored for nobody, signed in or not.
    for (const QVariant& none : {QVariant(), QVariant(QString()), kit::null()}) {
        store.addMessage(notice("whose?"), none);
        EXPECT_TRUE(store.messages().isEmpty());
        EXPECT_EQ(store.unReadNumber(), 0);
    }
    EXPECT_TRUE(storedTitles("42").isEmpty());

    PushSession::setProvider([] { return PushSession::Info{}; });
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    store.addMessage(notice("whose? signed out"), QVariant());
    // Has an owner who is not signed in: it is stored for 7 at once but stays out of the list and
    // the count.
    store.addMessage(notice("for 7"), 7);
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);

    // The next to sign in, with nothing stored, is handed none of them.
    signIn(QStringLiteral("99"));
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", "99"}});
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);
    EXPECT_TRUE(storedTitles("99").isEmpty());

    // The owner finds it, counted unread for it alone.
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    signIn(7);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", 7}});
    EXPECT_EQ(titles(store.messages()), QStringList{"for 7"});
    EXPECT_EQ(store.unReadNumber(), 1);
    EXPECT_EQ(storedTitles("7"), QStringList{"for 7"});
}

TEST_F(PushMessageStoreTest, ChangesRightBeforeSignOutAreWrittenForTheirUser) {
    // Writes are gathered and made later; a sign-out or a new login in
    // between must not lose them or hand them to someone else.
    struct Case { const char* name; bool viaLogin; };
    for (const Case c : {Case{"sign-out", false}, Case{"login of another user", true}}) {
        // SetUp runs once for both cases, so the second must clear what the first stored, or it
        // would start with 50 messages.
        kit::UserDefaults::standard().remove(QStringLiteral("keyForUserDefaultsForPushMessage42"));
        signIn(QStringLiteral("42"));
        PushMessageManager::resetForTesting();
        auto& store = PushMessageManager::shareInstance();
        for (int i = 0; i < 50; ++i) store.addMessage(notice(QString::number(i)), QStringLiteral("42"));
        // The newest, "49", is marked read as the last change before the switch. It leaves 49 of
        // 50 unread, which shows further down whether this late change was written too.
        store.markRead(store.messages().first());
        if (c.viaLogin) {
            signIn(QStringLiteral("5"));
            store.usercenterLogin(kit::Notification{QStringLiteral("LoginSuccessfullyNotification"),
                                                    QVariantMap{{"userId", "5"}}, {}});
        } else {
            kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
        }
        const QStringList stored = storedTitles("42");
        // Stops the test on a wrong size, so first() below is not called on an empty list.
        ASSERT_EQ(stored.size(), 50) << c.name;
        EXPECT_EQ(stored.first(), QStringLiteral("49")) << c.name;
        EXPECT_TRUE(storedTitles("5").isEmpty()) << c.name;
        kit::UserDefaults::standard().reload();   // what the file holds
        PushMessageManager::resetForTesting();
        signIn(QStringLiteral("42"));
        auto& again = PushMessageManager::shareInstance();
        EXPECT_EQ(again.messages().size(), 50) << c.name;
        EXPECT_EQ(again.unReadNumber(), 49) << c.name;
    }
}

TEST_F(PushMessageStoreTest, SkipsBlocksThatDoNotReadBack) {
    QVariantList blocks{notice("good")->archivedData(), QByteArray("garbage"), notice("also good")->archivedData()};
    // Written before the first shareInstance() of this test, so the store finds these blocks when
    // it loads. The bad one in the middle must neither end the loading nor count as unread.
    kit::UserDefaults::standard().setValue(QStringLiteral("keyForUserDefaultsForPushMessage42"), blocks);
    auto& store = PushMessageManager::shareInstance();
    EXPECT_EQ(titles(store.messages()), (QStringList{"good", "also good"}));
    EXPECT_EQ(store.unReadNumber(), 2);
}

TEST_F(PushMessageStoreTest, ShowsTheDayOfTheNoticeInTheDeviceZone) {
    // The device zone is pinned to UTC+8 by the test main.
    auto at = [](int hour) {
        return QString::number(QDateTime(QDate(2015, 6, 12), QTime(hour, 0), kit::currentTimeZone()).toMSecsSinceEpoch());
    };
    struct Case { QString time; QString want; };
    // Hours 0 and 23 test both ends of the day. Midnight at UTC+8 is 16:00 UTC on 11 June, so a
    // date taken in UTC would be a day early. An empty time and "7" give no date.
    for (const auto& c : {Case{"", ""}, Case{"7", ""}, Case{at(15), "2015-06-12"}, Case{at(17), "2015-06-12"},
                          Case{at(23), "2015-06-12"}, Case{at(0), "2015-06-12"}}) {
        PushMessage m;
        m.time = c.time;
        EXPECT_EQ(m.getRightTimeStr(), c.want) << c.time.toStdString();
    }
    PushMessage fromContext(QVariantMap{{"title", ""}, {"message", kit::null()}, {"time", "1434067200000"}});
    // An empty title and a null message both become null strings, which isNull() tells apart from
    // merely empty ones.
    EXPECT_TRUE(fromContext.title.isNull());
    EXPECT_TRUE(fromContext.message.isNull());
    EXPECT_FALSE(fromContext.isRead);
}

TEST_F(PushMessageStoreTest, NoticesFromSeveralThreadsAreAllKeptOnce) {
    auto& store = PushMessageManager::shareInstance();
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&store, t] {
            // Titles such as "2-57" are unique over all threads, so a lost or doubled notice can
            // be found by title.
            for (int i = 0; i < kEach; ++i) store.addMessage(notice(QStringLiteral("%1-%2").arg(t).arg(i)), QStringLiteral("42"));
        });
    }
    // Meanwhile the main thread reads and marks messages read.
    int marked = 0;
    for (int i = 0; i < 50; ++i) {
        const auto list = store.messages();
        // New notices go in front and none is removed, so last() stays the oldest one. Once it is
        // read this branch is skipped, and marked ends as 0 or 1.
        if (!list.isEmpty() && !list.last()->isRead) {
            store.markRead(list.last());
            ++marked;
        }
    }
    // The totals below hold only after all adding threads have ended.
    for (auto& t : threads) t.join();
    const auto list = store.messages();
    EXPECT_EQ(list.size(), kThreads * kEach);
    QSet<QString> unique;
    for (const auto& m : list) unique.insert(m->title);
    // The size alone could hide one lost notice behind one doubled; 400 different titles among 400
    // entries rule that out.
    EXPECT_EQ(unique.size(), kThreads * kEach);
    EXPECT_EQ(store.unReadNumber(), kThreads * kEach - marked);
    EXPECT_EQ(storedTitles("42").size(), kThreads * kEach);
}
