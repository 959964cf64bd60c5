// The executable: runs the application loop with VTAppDelegate as the
// application's delegate. A URL given on the command line (--open-url=TEXT)
// is opened in the app: handed to the instance already running, if any,
// else to this one once it has launched.

#include "app/IncomingURLChannel.h"
#include "app/VTAppDelegate.h"
#include "home/HomeScreens.h"
#include "push/PushScreens.h"

#include "kit/foundation/Clock.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/services/ConfigurableTokenSource.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("patientapp"));

    QString openedURL;
    const QString prefix = QStringLiteral("--open-url=");
    for (const QString& arg : QApplication::arguments())
        if (arg.startsWith(prefix)) openedURL = arg.mid(prefix.size());

    app::IncomingURLChannel channel;
    const bool first = channel.listen([](const QString& url) { kit::Application::shared().handleIncomingURL(url); });
    if (!first && !openedURL.isEmpty() && channel.send(openedURL)) return 0;

    kit::installRemoteImageLoader();
    registerPushScreens(kit::ViewControllerRegistry::shared());
    registerHomeScreens(kit::ViewControllerRegistry::shared());
    app::VTAppDelegate delegate;
    kit::Application& application = kit::Application::shared();
    application.setDelegate(&delegate);
    application.setTokenSource(kit::ConfigurableTokenSource::shared());
    application.launch();
    if (!openedURL.isEmpty()) kit::async([openedURL] { kit::Application::shared().handleIncomingURL(openedURL); });

    // The desktop's notion of the app in front drives the app states.
    QObject::connect(&qtApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        kit::Application& a = kit::Application::shared();
        switch (state) {
        case Qt::ApplicationActive: a.enterForeground(); break;
        case Qt::ApplicationInactive: a.resignActive(); break;
        default: a.enterBackground(); break;
        }
    });
    QObject::connect(&qtApp, &QApplication::aboutToQuit, [] { kit::Application::shared().terminate(); });
    const int status = QApplication::exec();
    application.setDelegate(nullptr);
    return status;
}
