// The executable: runs the application loop with VTAppDelegate as the
// application's delegate. A URL given on the command line (--open-url=TEXT)
// is handed in as an opened URL once the launch is done.

#include "app/VTAppDelegate.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("patientapp"));

    QString openedURL;
    const QString prefix = QStringLiteral("--open-url=");
    for (const QString& arg : QApplication::arguments())
        if (arg.startsWith(prefix)) openedURL = arg.mid(prefix.size());

    app::VTAppDelegate delegate;
    kit::Application& application = kit::Application::shared();
    application.setDelegate(&delegate);
    application.launch();
    if (!openedURL.isEmpty()) kit::async([openedURL] { kit::Application::shared().handleIncomingURL(openedURL); });

    QObject::connect(&qtApp, &QApplication::aboutToQuit, [] { kit::Application::shared().terminate(); });
    const int status = QApplication::exec();
    application.setDelegate(nullptr);
    return status;
}
