#pragma once
// The executable's side of the platform: the Qt application around
// kit::Application. applicationMain() is the whole of an app's main():
//
//     int main(int argc, char** argv) {
//         return kit::applicationMain(argc, argv, {QStringLiteral("patientapp"),
//                                                  [] { return std::make_unique<MyAppDelegate>(); }});
//     }
//
// A URL given on the command line (--open-url=TEXT) is opened in the app:
// handed to the instance already running, if any (and this one ends), else to
// this one once it has launched. URLs handed over by later starts reach
// Application::handleIncomingURL. The desktop's notion of the app in front
// drives the application states; quitting tells will-terminate.

#include "ApplicationDelegate.h"
#include "IncomingURLChannel.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace kit {

class RemoteNotificationTokenSource;

struct ApplicationMainOptions {
    QString name;   // the Qt application's name
    // Makes the delegate once the Qt application exists and this start goes
    // on (registrations of screens belong here too).
    std::function<std::unique_ptr<ApplicationDelegate>()> makeDelegate;
    // Where remote-notification tokens come from (none: the default).
    std::shared_ptr<RemoteNotificationTokenSource> tokenSource;
    // The language of Qt's own dialogs ("zh_CN"; loadQtTranslations); empty:
    // Qt's English.
    QString language;
};

// The wiring, for an existing Qt application (applicationMain makes one).
class ApplicationHost : public QObject {
    Q_OBJECT
public:
    explicit ApplicationHost(ApplicationMainOptions options,
                             QString channelName = IncomingURLChannel::defaultServerName());
    // Ends the delegate while the Qt application still exists.
    ~ApplicationHost() override;

    // Launches the app with these command-line arguments: true when it
    // launched. False when another instance listens and the URL given is
    // on its way there (nothing made yet): once it arrived `handedOver`
    // runs and this start is to end; when it could not be handed over the
    // app launches here after all and opens it.
    bool start(const QStringList& arguments, std::function<void()> handedOver = {});
    ApplicationDelegate* delegate() const { return m_delegate.get(); }

private:
    void launch(const QString& openedURL);

    ApplicationMainOptions m_options;
    IncomingURLChannel m_channel;
    std::unique_ptr<ApplicationDelegate> m_delegate;
};

int applicationMain(int argc, char** argv, ApplicationMainOptions options);

} // namespace kit
