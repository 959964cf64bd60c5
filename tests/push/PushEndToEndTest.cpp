// The push client against the sandbox's push server over real loopback TCP:
// login, surgery pushes stored for the right user (by the push client, as
// the app does), offline pages, logged in elsewhere, a server restart, and the
// idle reconnect on the manual clock.

#include "home/HomePageViewController.h"

#include "push/NBAdapter.h"
#include "push/NBPush.h"
#include "push/NBPushModule.h"
#include "push/NBStream.h"
#include "push/NubixPushManager.h"
#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

class PushEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UserDefaults::resetStandard();
        PushMessageManager::resetForTesting();
        ASSERT_TRUE(m_dir.isValid());
        startBackend(0);
        auto reply = m_backend->control("POST", QStringLiteral("/ctl/push/token"), QVariantMap{{"loginId", "13800000001"}});
        ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
        m_token = reply.json.toMap().value("token").toString();
        m_userId = reply.json.toMap().value("userId").toString();
        ASSERT_FALSE(m_token.isEmpty());
        signIn(m_token);

        // The home page, as in the app: it observes the notices (the push
        // client stores them) from the moment it exists.
        m_home = std::make_shared<home::HomePageViewController>();
    }

    void TearDown() override {
        m_home.reset();
        NBAdapter::resetForTesting();
        kit::test::settle();
        PushSession::setProvider(nullptr);
        PushMessageManager::resetForTesting();
        m_backend.reset();
    }

    void startBackend(quint16 pushPort) {
        sandbox::SandboxProcess::Options options = sandbox::SandboxProcess::Options::forApp();
        options.dbPath = m_dir.filePath(QStringLiteral("sandbox.db"));
        if (pushPort) options.extraArguments << QStringLiteral("--push-port") << QString::number(pushPort);
        m_backend = std::make_unique<sandbox::SandboxProcess>(options);
        QString error;
        ASSERT_TRUE(m_backend->start(&error)) << error.toStdString();
        m_backend->applyToAppSettings();
    }

    void signIn(const QString& token) {
        const QString userId = m_userId;
        PushSession::setProvider([token, userId] { return PushSession::Info{true, token, userId}; });
    }

    QVariantList serverConnections() {
        return m_backend->control("GET", QStringLiteral("/ctl/push/connections")).json.toMap().value("connections").toList();
    }

    bool loggedInOnServer() { return m_backend->pushLoggedIn(m_userId); }

    QVariantList receivedOfType(int type) {
        QVariantList out;
        for (const QVariant& f : m_backend->control("GET", QStringLiteral("/ctl/push/received")).json.toMap().value("frames").toList())
            if (f.toMap().value("type").toInt() == type) out.append(f);
        return out;
    }

    // The titles of the stored messages, in the order they came.
    QStringList titles() {
        QStringList out;
        for (const auto& message : PushMessageManager::shareInstance().messages()) out.prepend(message->title);
        return out;
    }

    // Connects the adapter as the home page would and waits for the login.
    void connectAndLogIn() {
        auto adapter = NBAdapter::sharedInstance();
        adapter->setupNBStream();
        kit::NotificationCenter::defaultCenter().post(NBAdapter::loginNotification());
        ASSERT_TRUE(kit::test::waitUntil([&] { return loggedInOnServer() && adapter->pushModule(); }));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<sandbox::SandboxProcess> m_backend;
    QString m_token;
    QString m_userId;
    std::shared_ptr<home::HomePageViewController> m_home;
};

} // namespace

TEST_F(PushEndToEndTest, StoresASurgeryPushForTheSignedInUser) {
    connectAndLogIn();
    auto reply = m_backend->control("POST", QStringLiteral("/ctl/push/send"),
                                    QVariantMap{{"userId", m_userId},
                                                {"notice", QVariantMap{{"title", "手术通知"}, {"message", "明早八点手术"}}}});
    ASSERT_EQ(reply.json.toMap().value("sent").toInt(), 1);
    ASSERT_TRUE(kit::test::waitUntil([&] { return titles().size() == 1; }));

    const auto messages = PushMessageManager::shareInstance().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]->message, QStringLiteral("明早八点手术"));
    EXPECT_EQ(PushMessageManager::shareInstance().unReadNumber(), 1);
    const QVariantList stored =
        kit::UserDefaults::standard().value(QStringLiteral("keyForUserDefaultsForPushMessage") + m_userId).toList();
    ASSERT_EQ(stored.size(), 1);
    auto archived = kit::KeyedUnarchiver::unarchiveObject<PushMessage>(stored[0].toByteArray());
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->title, QStringLiteral("手术通知"));

    // The push asked for an acknowledgement; the client sent it.
    EXPECT_TRUE(kit::test::waitUntil([&] { return !receivedOfType(1).isEmpty(); }));

    // An encrypted push reads the same.
    m_backend->control("POST", QStringLiteral("/ctl/push/send"),
                       QVariantMap{{"userId", m_userId}, {"encrypt", true},
                                   {"notice", QVariantMap{{"title", "加密"}, {"message", "m"}}}});
    ASSERT_TRUE(kit::test::waitUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles().last(), QStringLiteral("加密"));
}

TEST_F(PushEndToEndTest, APushArrivingAfterAnotherAccountSignedInIsStoredForTheUserItWasSentTo) {
    connectAndLogIn();
    // Another account has signed in; the push connection still carries the
    // first one's login when a notice for it comes.
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("other-token"), QStringLiteral("777")}; });
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"),
                                                  QVariantMap{{"userId", "777"}});
    auto reply = m_backend->control("POST", QStringLiteral("/ctl/push/send"),
                                    QVariantMap{{"userId", m_userId},
                                                {"notice", QVariantMap{{"title", "手术通知"}, {"message", "明早八点手术"}}}});
    ASSERT_EQ(reply.json.toMap().value("sent").toInt(), 1);
    const QString ownKey = QStringLiteral("keyForUserDefaultsForPushMessage") + m_userId;
    ASSERT_TRUE(kit::test::waitUntil([&] {
        PushMessageManager::shareInstance().waitForPendingWrites();
        return kit::UserDefaults::standard().value(ownKey).toList().size() == 1;
    }));
    EXPECT_TRUE(PushMessageManager::shareInstance().messages().isEmpty()) << "not in the list of the account signed in now";
    EXPECT_TRUE(kit::UserDefaults::standard().value(QStringLiteral("keyForUserDefaultsForPushMessage777")).toList().isEmpty());
}

TEST_F(PushEndToEndTest, ABadTokenIsRefused) {
    signIn(QStringLiteral("not-a-token"));
    auto adapter = NBAdapter::sharedInstance();
    kit::NotificationCenter::defaultCenter().post(NBAdapter::loginNotification());
    ASSERT_TRUE(kit::test::waitUntil([&] { return !receivedOfType(1000).isEmpty(); }));
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(loggedInOnServer());
    EXPECT_FALSE(adapter->pushModule());
    EXPECT_TRUE(adapter->stream()->isConnected());   // the connection stays without the push modules
}

TEST_F(PushEndToEndTest, FetchesTheOfflinePageAfterLogin) {
    const QVariantList notices{QVariantMap{{"title", "一"}, {"message", "a"}}, QVariantMap{{"title", "二"}, {"message", "b"}}};
    const QVariantList items{QVariantMap{{"type", 9002}, {"json", QVariantMap{{"msg", "not a push"}}}}};
    m_backend->control("POST", QStringLiteral("/ctl/push/offline"),
                       QVariantMap{{"userId", m_userId}, {"notices", notices}, {"items", items}});
    connectAndLogIn();
    ASSERT_TRUE(kit::test::waitUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{"一", "二"}));
    EXPECT_EQ(receivedOfType(9005).size(), 1);
}

TEST_F(PushEndToEndTest, LoggingInElsewhereDropsTheConnection) {
    connectAndLogIn();
    auto adapter = NBAdapter::sharedInstance();
    // The same account signs in again somewhere: the old token is superseded.
    m_backend->control("POST", QStringLiteral("/ctl/push/token"), QVariantMap{{"loginId", "13800000001"}});
    ASSERT_TRUE(kit::test::waitUntil([&] { return !adapter->stream(); }));
    EXPECT_FALSE(adapter->pushModule());
    EXPECT_TRUE(kit::test::waitUntil([&] { return serverConnections().isEmpty(); }));
}

TEST_F(PushEndToEndTest, ReconnectsAfterTheServerRestarts) {
    connectAndLogIn();
    auto adapter = NBAdapter::sharedInstance();
    const quint16 port = m_backend->pushPort();
    m_backend->stop();
    ASSERT_TRUE(kit::test::waitUntil([&] { return !adapter->stream()->isConnected() && !adapter->pushModule(); }));

    startBackend(port);
    // The app comes back to the foreground (after a trip to the background).
    kit::NotificationCenter::defaultCenter().post(NBAdapter::didEnterBackgroundNotification());
    kit::NotificationCenter::defaultCenter().post(NBAdapter::didBecomeActiveNotification());
    ASSERT_TRUE(kit::test::waitUntil([&] { return loggedInOnServer() && adapter->pushModule(); }));
    m_backend->control("POST", QStringLiteral("/ctl/push/send"),
                       QVariantMap{{"userId", m_userId}, {"notice", QVariantMap{{"title", "again"}, {"message", "m"}}}});
    EXPECT_TRUE(kit::test::waitUntil([&] { return titles() == QStringList{"again"}; }));
}

TEST_F(PushEndToEndTest, AnIdleConnectionIsReopenedAfter200Seconds) {
    m_backend->control("POST", QStringLiteral("/ctl/push/beat"), QVariantMap{{"seconds", 0}});
    connectAndLogIn();
    const QVariantList before = serverConnections();
    ASSERT_EQ(before.size(), 1);
    const qint64 firstId = before[0].toMap().value("id").toLongLong();

    kit::test::advance(199);
    kit::test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(serverConnections().size(), 1);
    kit::test::advance(1.5);   // idle limit: disconnect, connect again a second later
    kit::test::advance(1.0);
    ASSERT_TRUE(kit::test::waitUntil([&] {
        const QVariantList now = serverConnections();
        return now.size() == 1 && now[0].toMap().value("id").toLongLong() != firstId &&
               now[0].toMap().value("loggedIn").toBool();
    }));
}

TEST_F(PushEndToEndTest, ANoticeSentWhileThePushServerIsDownIsStoredOnceWhenItIsBack) {
    connectAndLogIn();
    auto adapter = NBAdapter::sharedInstance();
    auto reply = m_backend->control("POST", QStringLiteral("/ctl/push/server"), QVariantMap{{"running", false}});
    ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
    ASSERT_TRUE(kit::test::waitUntil([&] { return !adapter->stream()->isConnected() && !adapter->pushModule(); }));

    reply = m_backend->control("POST", QStringLiteral("/ctl/push/send"),
                               QVariantMap{{"userId", m_userId},
                                           {"notice", QVariantMap{{"title", "离线"}, {"message", "明早八点手术"}}}});
    EXPECT_EQ(reply.json.toMap().value("sent").toInt(), 0);
    EXPECT_EQ(reply.json.toMap().value("queued").toInt(), 1);
    // Retries meanwhile find nobody listening.
    kit::test::advance(1.1);
    kit::test::advance(2.1);
    ASSERT_TRUE(m_backend->control("POST", QStringLiteral("/ctl/push/server"), QVariantMap{{"running", true}}).ok());

    // No trip to the background: the client comes back by itself. The app
    // clock moves only while the client waits for its next retry, a second
    // at a time; the connection, the login and the offline page take real
    // time, and the app's own time-outs (30 s answers, the idle reconnect)
    // must not run out under them.
    ASSERT_TRUE(kit::test::waitUntil([&] {
        if (adapter->isRetryScheduled()) kit::test::advance(NBAdapter::kFirstRetryDelay);
        return titles().size() == 1;
    }));
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(titles(), QStringList{"离线"});
    PushMessageManager::shareInstance().waitForPendingWrites();
    EXPECT_EQ(kit::UserDefaults::standard().value(QStringLiteral("keyForUserDefaultsForPushMessage") + m_userId).toList().size(), 1);
    EXPECT_EQ(PushMessageManager::shareInstance().messages().size(), 1);
    // Delivered once: a later login finds nothing waiting.
    EXPECT_EQ(receivedOfType(9005).size(), 1);
}
