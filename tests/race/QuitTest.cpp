// Quitting with work in flight: a back-end request that gets no answer, a
// pending delay, a repeating timer and a live push connection. The exit runs
// in a child process (this test executable again), through the application's
// will-terminate path and then the process's own end (static destruction); it
// must end at once and cleanly, also under AddressSanitizer.

#include "app/VTAppDelegate.h"
#include "net/VantoroHttpClient.h"
#include "push/NBAdapter.h"
#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"
#include "session/UserCenter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Application.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char kChildVariable[] = "PATIENTAPP_QUIT_CHILD";

// Accepts connections and never answers.
struct SilentServer {
    QTcpServer server;
    QList<QTcpSocket*> accepted;
    SilentServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (auto* s = server.nextPendingConnection()) accepted.append(s);
        });
    }
    quint16 port() const { return server.serverPort(); }
};

} // namespace

TEST(QuitTest, ChildQuitsWithWorkInFlight) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "run by QuitTest.QuittingWithWorkInFlightEndsCleanly";
    kit::Scheduler::instance().setManual(false);

    SilentServer backend;
    SilentServer push;
    kit::Settings::set("baseURL", QStringLiteral("http://127.0.0.1:%1/").arg(backend.port()));
    kit::Settings::set("pushHost", QStringLiteral("127.0.0.1"));
    kit::Settings::set("pushPort", push.port());
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });

    // A request in flight.
    net::VantoroHttpClient::shareClient().POST(QStringLiteral("/user/info.json"), QVariantMap{{"a", 1}},
                                               [](const net::ResultPtr&, const QVariant&) {});
    // A live push connection, waiting for its login answer.
    auto adapter = NBAdapter::sharedInstance();
    adapter->setupNBStream();
    kit::NotificationCenter::defaultCenter().post(NBAdapter::loginNotification());
    // Timers and a store with a write to make.
    kit::after(30, [] {});
    auto timer = kit::Timer::scheduled(0.01, true, [](kit::Timer&) {});
    PushMessageManager::shareInstance().addMessage(std::make_shared<PushMessage>(QVariantMap{{"title", "t"}}));
    session::UserCenter::shareCenter().saveUser();

    kit::test::waitUntil([&] { return !backend.accepted.isEmpty() && !push.accepted.isEmpty(); }, 3000);
    EXPECT_FALSE(push.accepted.isEmpty());

    app::VTAppDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
    std::exit(::testing::Test::HasFailure() ? 3 : 0);   // the process's own end, statics and all
}

TEST(QuitTest, QuittingWithWorkInFlightEndsCleanly) {
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitTest.ChildQuitsWithWorkInFlight")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    if (!ended) child.kill();
    ASSERT_TRUE(ended) << "the exit hangs:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("AddressSanitizer"))) << output.toStdString();
}
