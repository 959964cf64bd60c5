// A stand-in for the app's executable that quits with work in flight: a
// back-end request that gets no answer, a pending delay, a repeating timer, a
// push connection waiting for its login answer and a message store with a
// write to make. It is laid out like the app's main (one QApplication on the
// stack, the delegate, will-terminate on about-to-quit), so its end runs the
// same way: the delegate's exit path, then the stack, then static destruction.
// Exits 0 when everything was live at the quit; QuitTest runs it.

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
#include "kit/ui/Application.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Accepts connections and never answers.
class SilentServer {
public:
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (auto* s = m_server.nextPendingConnection()) m_accepted.append(s);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool accepted() const { return !m_accepted.isEmpty(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_accepted;
};

} // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    SilentServer backend;
    SilentServer push;
    kit::Settings::set("baseURL", QStringLiteral("http://127.0.0.1:%1/").arg(backend.port()));
    kit::Settings::set("pushHost", QStringLiteral("127.0.0.1"));
    kit::Settings::set("pushPort", push.port());
    // The client before anything has used the clock: static objects made
    // later are destroyed earlier at exit.
    net::VantoroHttpClient& client = net::VantoroHttpClient::shareClient();
    QTemporaryDir data;
    kit::Bundle::setDataDirectory(data.path());
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });

    app::VTAppDelegate delegate;
    kit::Application& application = kit::Application::shared();
    application.setDelegate(&delegate);
    QObject::connect(&qtApp, &QApplication::aboutToQuit, [] { kit::Application::shared().terminate(); });

    client.POST(QStringLiteral("/user/info.json"), QVariantMap{{"a", 1}}, [](const net::ResultPtr&, const QVariant&) {});
    auto adapter = NBAdapter::sharedInstance();
    adapter->setupNBStream();
    kit::NotificationCenter::defaultCenter().post(NBAdapter::loginNotification());
    kit::after(30, [] {});
    auto timer = kit::Timer::scheduled(0.01, true, [](kit::Timer&) {});
    PushMessageManager::shareInstance().addMessage(std::make_shared<PushMessage>(QVariantMap{{"title", "t"}}), QStringLiteral("42"));
    session::UserCenter::shareCenter().saveUser();

    // Quit as soon as the request and the push connection are both in flight.
    bool live = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!backend.accepted() || !push.accepted()) return;
        live = true;
        QCoreApplication::quit();
    });
    poll.start(5);
    QTimer::singleShot(10000, [] { QCoreApplication::quit(); });
    QApplication::exec();
    application.setDelegate(nullptr);
    return live ? 0 : 2;
}
