// The adapter's connection life cycle and the routing of surgery notices,
// over scripted transports.

#include "FakeTransport.h"

#include "push/NBAdapter.h"
#include "push/NBAutoReconnectModule.h"
#include "push/NBBeat.h"
#include "push/NBPacket.h"
#include "push/NBPush.h"
#include "push/NBPushModule.h"
#include "push/NBStream.h"
#include "push/NBSystemNoticeModule.h"
#include "push/NBUserModule.h"
#include "push/NubixPushManager.h"
#include "push/PushSession.h"

#include "session/UserCenter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Each transport the adapter's stream asks for is kept in m_transports, and each surgery notice
// posted goes to m_notices. Both can be filled from queues other than the main one, so the lists
// are reached under m_mutex.
class NBAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UserDefaults::resetStandard();
        NBStream::setTransportFactory([this] {
            std::shared_ptr<FakeTransport::Shared> shared;
            auto t = FakeTransport::make(shared);
            std::lock_guard lock(m_mutex);
            m_transports.append(shared);
            return t;
        });
        signIn(true);
        m_observer = kit::ObserverToken(kit::NotificationCenter::defaultCenter().addObserver(
            NubixPushManager::notifyNotification(), [this](const kit::Notification& n) {
                std::lock_guard lock(m_mutex);
                m_notices.append(kit::unwrap<NBPush>(n.object));
                // Noted at the moment of posting, because the thread can't be told from the notice
                // afterwards.
                m_postedOnMain.append(kit::isMainThread());
            }));
    }
    // The adapter goes first and its queued work is let run while the factory and the provider are
    // still in place. The factory captures this fixture, so it must not outlive it.
    void TearDown() override {
        NBAdapter::resetForTesting();
        kit::test::settle();
        NBStream::setTransportFactory(nullptr);
        PushSession::setProvider(nullptr);
    }

    static void signIn(bool signedIn) {
        // The user id is a number here, while the tests expect the text "42" in the login and on
        // the notices, so the conversion is covered too.
        if (signedIn) PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("T0K"), 42}; });
        else PushSession::setProvider(nullptr);
    }

    // A negative index means the newest transport. At least one must have been made, as an empty
    // list has no last element.
    std::shared_ptr<FakeTransport::Shared> transport(int i = -1) {
        std::lock_guard lock(m_mutex);
        return i < 0 ? m_transports.last() : m_transports[i];
    }
    int transportCount() {
        std::lock_guard lock(m_mutex);
        return int(m_transports.size());
    }

    static void post(const QString& name) {
        kit::NotificationCenter::defaultCenter().post(name);
        kit::test::settle();
    }

    // Takes the writes of the newest transport only, and takes them for good: a second call
    // returns just what came later. Heartbeats are left out so that their timing can't upset the
    // packet counts.
    QList<std::shared_ptr<NBPacket>> written() {
        kit::test::settle();
        QList<std::shared_ptr<NBPacket>> out;
        for (const auto& bytes : fakeTakeWrites(*transport()))
            if (!NBBeat::isBeatData(bytes)) out.append(NBPacket::packetWithData(bytes));
        return out;
    }

    // The bytes of one frame the server sends.
    static QByteArray frame(std::uint16_t type, std::uint32_t id, const QVariantMap& body = {}) {
        NBPacket p;
        p.setMessageType(type);
        p.setMessageId(id);
        // An empty body leaves the packet without a dictionary, as in the 1005 frame that ends a
        // login.
        if (!body.isEmpty()) p.setMessageDict(body);
        return p.streamData();
    }

    void serverSends(std::uint16_t type, std::uint32_t id, const QVariantMap& body = {}) {
        fakeReceive(*transport(), frame(type, id, body));
        // Answers hop to the main queue and back to module queues.
        kit::test::settle();
        kit::test::settle();
    }

    // Connects the adapter's stream; the login it writes, unanswered.
    void connectForLogin(std::shared_ptr<NBPacket>* login) {
        // The login comes back through a pointer because gtest's ASSERT macros need a function
        // returning void. They leave only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        fakeConnected(*transport());
        kit::test::settle();
        auto out = written();
        ASSERT_EQ(out.size(), 1);
        ASSERT_EQ(out[0]->messageType(), 1000);
        *login = out[0];
    }

    // Connects the adapter's stream and answers its login.
    void connectAndLogIn(bool accept = true) {
        std::shared_ptr<NBPacket> login;
        ASSERT_NO_FATAL_FAILURE(connectForLogin(&login));
        // The answer carries the message id of the login it belongs to; frames the server starts
        // itself use ids of their own, such as 1000001.
        serverSends(1000, login->messageId(), {{"f", accept}});
    }

    QList<std::shared_ptr<NBPush>> notices() {
        std::lock_guard lock(m_mutex);
        return m_notices;
    }

    std::mutex m_mutex;
    QList<std::shared_ptr<FakeTransport::Shared>> m_transports;
    QList<std::shared_ptr<NBPush>> m_notices;
    QList<bool> m_postedOnMain;
    kit::ObserverToken m_observer;
};

// The body of a 6001 push. Passing another module gives a push that is well formed but must not be
// routed as a surgery notice.
QVariantMap surgeryPush(const QString& title, const QString& module = NubixPushManager::surgeryModule()) {
    return {{"module", module},
            {"context", QVariantMap{{"title", title}, {"message", "m"}}},
            {"ts", 1},
            {"date", 1434067200000LL}};
}

} // namespace

TEST_F(NBAdapterTest, LogsInAndRoutesSurgeryPushes) {
    kit::UserDefaults::standard().setValue(QStringLiteral("pushtoken"), QStringLiteral("a1b2"));
    auto adapter = NBAdapter::sharedInstance();
    adapter->setupNBStream();
    // Setting up the stream makes a transport but doesn't connect it; that waits for the login
    // notification.
    EXPECT_EQ(transport()->connectRequests, 0);
    post(NBAdapter::loginNotification());
    ASSERT_EQ(transport()->connectRequests, 1);
    post(NBAdapter::loginNotification());   // refused by the stream: still one connection
    EXPECT_EQ(transportCount(), 1);

    fakeConnected(*transport());
    kit::test::settle();
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    // The stored "pushtoken" goes out as "deviceToken", and the user id becomes the part of "jid"
    // before the slash.
    EXPECT_EQ(*out[0]->messageDict(),
              (QVariantMap{{"token", "T0K"}, {"jid", "42/u_xtr_hxzwzza_neenjxrz"}, {"deviceToken", "a1b2"}}));
    // The push module exists only after the server has accepted the login.
    EXPECT_FALSE(adapter->pushModule());
    serverSends(1000, out[0]->messageId(), {{"f", true}});
    ASSERT_TRUE(adapter->pushModule());
    ASSERT_TRUE(adapter->systemNoticeModule());

    serverSends(6001, 1000002, surgeryPush("surgery"));
    serverSends(6001, 1000003, surgeryPush("other", QStringLiteral("moss_tower_push_other")));
    auto got = notices();
    // Two pushes came in and one notice went out: the one for the other module was dropped.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0]->context().toMap().value("title"), QVariant(QStringLiteral("surgery")));
    // Whose notice it is: the user this push login was made for, not
    // whoever is signed in when it is stored.
    EXPECT_EQ(kit::stringValue(got[0]->loginUserId), QStringLiteral("42"));
    signIn(false);
    serverSends(6001, 1000004, surgeryPush("after sign-out"));
    ASSERT_EQ(notices().size(), 2);
    EXPECT_EQ(kit::stringValue(notices()[1]->loginUserId), QStringLiteral("42"));
    // Held to the end of the test, so nothing after this may call notices(), which locks the same
    // mutex.
    std::lock_guard lock(m_mutex);
    // Both notices were posted off the main thread, so an observer that touches the screen has to
    // switch threads itself.
    EXPECT_EQ(m_postedOnMain, (QList<bool>{false, false}));
}

TEST_F(NBAdapterTest, ALostConnectionComesBackWithABoundedBackOff) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    connectAndLogIn();
    // Reads the newest transport's counter. It keeps growing over reconnects because they use the
    // same transport again.
    auto attempts = [&] { return transport()->connectRequests; };
    auto lose = [&] {
        // The drop also clears the fake's flags; without that it would refuse the next attempt as
        // already connecting.
        fakeDropped(*transport(), NBError{1, QStringLiteral("closed by the server")});
        kit::test::settle();
        kit::test::settle();
    };
    lose();
    // Each failed attempt waits twice as long as the one before, up to a minute.
    int expected = attempts();
    // Each delay is checked from both sides. With 1 s, the count is still 1 at 0.9 s and becomes 2
    // at 1.1 s. The next wait starts at the loss, so the extra 0.1 s doesn't add up. After 32 s
    // doubling would give 64 s, so the limit makes it 60.
    for (double delay : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0}) {
        kit::test::advance(delay - 0.1);
        EXPECT_EQ(attempts(), expected) << "too early, delay " << delay;
        kit::test::advance(0.2);
        EXPECT_EQ(attempts(), ++expected) << "no attempt after " << delay;
        lose();   // the server is still down
    }

    // Back: the connection logs in again and the next loss starts from 1 s.
    kit::test::advance(60.1);
    // The last pass of the loop ended with a loss, so one more wait of 60 s is due before this
    // attempt.
    ASSERT_EQ(attempts(), ++expected);
    connectAndLogIn();
    ASSERT_TRUE(adapter->pushModule());
    lose();
    kit::test::advance(1.1);
    // 1.1 s is enough again: without the reset after a good login the wait would still be 60 s.
    EXPECT_EQ(attempts(), ++expected);

    // In the background, or signed out, a lost connection stays down.
    kit::Application::shared().enterBackground();
    kit::test::settle();
    lose();
    kit::test::advance(120);
    EXPECT_EQ(attempts(), expected);
    // Shows that no retry is planned at all, rather than one that is merely later than the 120 s
    // waited.
    EXPECT_FALSE(adapter->isRetryScheduled());
    kit::Application::shared().enterForeground();
    kit::test::settle();
    // Read afresh because the return to the foreground adds an attempt of its own, which the
    // signed-out check below must not count.
    expected = attempts();   // coming back connects once, as before
    signIn(false);
    lose();
    kit::test::advance(120);
    EXPECT_EQ(attempts(), expected);
}

TEST_F(NBAdapterTest, FetchesOfflinePagesAndRoutesTheirPushes) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    connectAndLogIn();

    // An empty range: with a count of 0 there is nothing to fetch, so no request is written.
    serverSends(9004, 1000001, {{"startId", 0}, {"endId", 0}, {"count", 0}});
    EXPECT_TRUE(written().isEmpty());

    // A 9004 frame announces which notices wait on the server; the client asks for them with a
    // 9005 that repeats the range, here 1 to 3.
    serverSends(9004, 1000002, {{"startId", 1}, {"endId", 3}, {"count", 3}});
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 9005);
    EXPECT_EQ(*out[0]->messageDict(), (QVariantMap{{"startId", 1}, {"endId", 3}}));

    // The page mixes the shapes an item can take: a push as a map with a numeric type, a system
    // notice, and a push as JSON text with its type as text. Both pushes must come through and the
    // 9002 item must not be posted as a surgery notice.
    const QVariantList items{
        QVariantMap{{"json", surgeryPush("one")}, {"type", 6001}},
        QVariantMap{{"json", QVariantMap{{"msg", "notice"}}}, {"type", 9002}},
        QVariantMap{{"json", QString::fromUtf8(kit::json::serialize(surgeryPush("two")))}, {"type", "6001"}},
    };
    serverSends(9006, out[0]->messageId(), {{"pageNo", 1}, {"pageSize", 20}, {"totalCount", 3}, {"list", items}});
    auto got = notices();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0]->context().toMap().value("title"), QVariant(QStringLiteral("one")));
    EXPECT_EQ(got[1]->context().toMap().value("title"), QVariant(QStringLiteral("two")));
    // Each item must give an object of its own; a shared one would let the second push overwrite
    // the first.
    EXPECT_NE(got[0], got[1]);
}

TEST_F(NBAdapterTest, SignOutLogsOutAndDisconnects) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    connectAndLogIn();
    ASSERT_TRUE(adapter->pushModule());

    post(NBAdapter::logoutNotification());
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 1002);
    // The server confirms the logout under the request's own id, and the disconnect is checked
    // once that answer has been handled.
    serverSends(1002, out[0]->messageId(), {{"f", true}});
    kit::test::settle();
    EXPECT_EQ(transport()->disconnectRequests, 1);
    // The stream stays, only disconnected, and so does the reconnect module, while the modules
    // that belong to the login are gone.
    EXPECT_FALSE(adapter->stream()->isConnected());
    EXPECT_FALSE(adapter->userModule());
    EXPECT_FALSE(adapter->pushModule());
    EXPECT_FALSE(adapter->hasBeatModule());
    EXPECT_TRUE(adapter->nbAutoReconnectModule());
}

TEST_F(NBAdapterTest, LoggedInElsewhereDropsEverythingUntilTheNextLogin) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    connectAndLogIn();
    // Kept here because transport() returns the newest one, which changes with the next login.
    auto old = transport();

    serverSends(1005, 1000001);
    // Unlike a sign-out, this drops the stream and the reconnect module too, so the next login has
    // to build a second transport.
    EXPECT_FALSE(adapter->stream());
    EXPECT_FALSE(adapter->userModule());
    EXPECT_FALSE(adapter->nbAutoReconnectModule());
    EXPECT_EQ(old->disconnectRequests, 1);   // the old connection is closed
    // Ten times the longest reconnect delay of 60 s, so a retry still planned would have shown
    // itself.
    kit::test::advance(600);
    EXPECT_EQ(transportCount(), 1);   // nothing reconnects by itself

    post(NBAdapter::loginNotification());
    ASSERT_EQ(transportCount(), 2);
    EXPECT_EQ(transport()->connectRequests, 1);
    connectAndLogIn();
    EXPECT_TRUE(adapter->pushModule());
}

TEST_F(NBAdapterTest, BackgroundDisconnectsAndEachReturnConnectsOnce) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::didBecomeActiveNotification());   // not observed before the first trip
    EXPECT_EQ(transportCount(), 0);

    post(NBAdapter::loginNotification());
    connectAndLogIn();
    // The first login counts as a connection as well: after trip 1 there are 1 disconnect and 2
    // connects, after trip 3 there are 3 and 4. Repeating the trip would reveal observers that
    // pile up.
    for (int trip = 1; trip <= 3; ++trip) {
        post(NBAdapter::didEnterBackgroundNotification());
        EXPECT_EQ(transport()->disconnectRequests, trip);
        EXPECT_FALSE(adapter->pushModule());
        post(NBAdapter::didBecomeActiveNotification());
        EXPECT_EQ(transport()->connectRequests, trip + 1);
        connectAndLogIn();
    }
    // Going to the background closes the connection but keeps the stream, so the same transport
    // served all the trips.
    EXPECT_EQ(transportCount(), 1);
}

TEST_F(NBAdapterTest, NobodySignedInConnectsWithoutLoggingIn) {
    signIn(false);
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    fakeConnected(*transport());
    kit::test::settle();
    // Heartbeats are filtered out by written(), so this says that no login was sent, not that the
    // line was silent.
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(adapter->hasBeatModule());
    EXPECT_TRUE(adapter->nbAutoReconnectModule());
    EXPECT_FALSE(adapter->pushModule());
}

TEST_F(NBAdapterTest, NoticesRightBehindTheLoginAnswerAreNotLost) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    std::shared_ptr<NBPacket> login;
    ASSERT_NO_FATAL_FAILURE(connectForLogin(&login));
    // The answer, the offline range and a push arrive in one read, before
    // the modules that read the last two exist.
    fakeReceive(*transport(), frame(1000, login->messageId(), {{"f", true}}) +
                                  frame(9004, 1000001, {{"startId", 4}, {"endId", 4}, {"count", 1}}) +
                                  frame(6001, 1000002, surgeryPush("live")));
    // Several rounds are needed because the frames pass from the stream's queue to the main queue
    // and on to the modules' queues, and each round lets them move further.
    for (int i = 0; i < 4; ++i) kit::test::settle();
    ASSERT_TRUE(adapter->pushModule());
    auto out = written();
    // The single 9005 shows that the offline range reached its module; the push is checked
    // separately below.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 9005);
    auto got = notices();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0]->context().toMap().value("title"), QVariant(QStringLiteral("live")));
}

TEST_F(NBAdapterTest, NoticesReadWhileTheLoginAnswerIsHandledAreNotLost) {
    auto adapter = NBAdapter::sharedInstance();
    post(NBAdapter::loginNotification());
    std::shared_ptr<NBPacket> login;
    ASSERT_NO_FATAL_FAILURE(connectForLogin(&login));
    // The login answer alone: its handler waits on the main queue.
    fakeReceive(*transport(), frame(1000, login->messageId(), {{"f", true}}));
    // Lets the serial queues finish without running the main queue, so the login answer has been
    // read but its handler hasn't started.
    kit::SerialQueue::waitAllIdle();
    auto userModule = adapter->userModule();
    ASSERT_TRUE(userModule);

    // The offline range and a push come in a read of their own, which the
    // stream cuts while the answer's handler is setting the modules up: the
    // stream's queue is held until the handler has asked it for the set-up.
    std::promise<void> release;
    // A shared future can be copied, which lets the queued block hold a copy of its own.
    std::shared_future<void> held = release.get_future().share();
    // Blocks the stream's queue until release is set, so work queued on it from here on waits its
    // turn behind this block.
    adapter->stream()->nubixQueue().async([held] { held.wait(); });
    fakeReceive(*transport(), frame(9004, 1000001, {{"startId", 4}, {"endId", 4}, {"count", 1}}) +
                                  frame(6001, 1000002, surgeryPush("live")));
    // The release has to come from another thread, because this one is busy running the handler in
    // drainMain. The polling gives up after 500 rounds of 2 ms, about a second, and releases
    // anyway, so a login that never completes fails the checks below instead of hanging.
    std::thread releaser([&] {
        for (int i = 0; i < 500 && userModule->state() != NBUserModuleStateAuthenticated; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The state changes before the handler is done; the extra 50 ms gives it time to queue its
        // set-up on the blocked queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    kit::test::drainMain();   // the answer's handler
    // The thread uses locals of this test by reference, so it must end before they do.
    releaser.join();
    for (int i = 0; i < 4; ++i) kit::test::settle();

    ASSERT_TRUE(adapter->pushModule());
    auto out = written();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->messageType(), 9005);
    auto got = notices();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0]->context().toMap().value("title"), QVariant(QStringLiteral("live")));
}

TEST(PushSessionTest, FollowsTheLoginSession) {
    // With no provider set, the session is read from UserCenter, which is what this test checks.
    PushSession::setProvider(nullptr);
    session::UserCenter::resetShared();
    auto& center = session::UserCenter::shareCenter();
    EXPECT_FALSE(PushSession::current().isLogined);
    auto user = std::make_shared<session::User>();
    user->authToken = QStringLiteral("T0K");
    center.setUser(user);
    auto profile = std::make_shared<session::Profile>();
    profile->userId = QStringLiteral("42");
    center.setProfile(profile);
    const PushSession::Info info = PushSession::current();
    EXPECT_TRUE(info.isLogined);
    EXPECT_EQ(info.authToken, QStringLiteral("T0K"));
    // The id arrives as the text the profile holds, not as a number.
    EXPECT_EQ(info.userId, QVariant(QStringLiteral("42")));
    center.clearUserState();
    // The saves must finish before the shared center is reset, so that none is still running when
    // the next test starts.
    center.waitForPendingSaves();
    session::UserCenter::resetShared();
}
