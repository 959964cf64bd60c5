#pragma once
// The application object: runs on Qt's event loop, tells its delegate of
// launch and state changes (each triggerable from tests), broadcasts the
// state notices, keeps the badge number, registers for remote
// notifications, opens URLs outwards and hands incoming ones to the
// delegate as raw text, and ends the process through a hook tests replace.

#include "ApplicationDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace kit {

class RemoteNotificationTokenSource;

enum class ApplicationState { Active, Inactive, Background };

// Notification types for remote-notification registration (a mask).
enum NotificationType { NotificationTypeNone = 0, NotificationTypeBadge = 1,
                        NotificationTypeSound = 2, NotificationTypeAlert = 4 };

struct OpenedURL {
    QString text;
    bool opened = false;   // the application could open it
};

class Application : public QObject {
    Q_OBJECT
public:
    static Application& shared();

    // Notice names (kit::NotificationCenter, posted on the main thread).
    static QString didEnterBackgroundNotification();
    static QString willEnterForegroundNotification();
    static QString didBecomeActiveNotification();
    static QString willResignActiveNotification();
    static QString willTerminateNotification();
    static QString didReceiveMemoryWarningNotification();

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    // Lifecycle, in the platform's order. launch() tells did-finish-launching
    // and then did-become-active.
    bool launch(const QVariantMap& options = {});
    void resignActive();          // will-resign-active
    void enterBackground();       // will-resign-active if active, did-enter-background
    void enterForeground();       // will-enter-foreground, did-become-active
    void becomeActive();          // did-become-active
    void terminate();             // will-terminate
    void simulateMemoryWarning(); // delegate, then the notice
    ApplicationState state() const { return m_state; }

    // Badge number; every setting is recorded.
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);
    QList<int> badgeHistory() const { return m_badgeHistory; }

    // Remote notifications.
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(int types);   // the older single call
    void registerUserNotificationSettings(int types);
    int notificationTypes() const { return m_notificationTypes; }
    bool isRegisteredForRemoteNotifications() const { return m_registered; }
    void setTokenSource(std::shared_ptr<RemoteNotificationTokenSource> source);
    // Delivers a remote notification to the delegate; `done` gets its answer.
    void receiveRemoteNotification(const QVariantMap& userInfo,
                                   std::function<void(BackgroundFetchResult)> done = {});

    // Outgoing URLs: http(s) go to the system's opener, "tel" texts are
    // recorded only; anything else cannot be opened. Every call is recorded.
    bool canOpenURL(const QString& text) const;
    bool openURL(const QString& text);
    QList<OpenedURL> openedURLs() const { return m_opened; }
    // Whether http(s) texts reach the desktop's opener (off in tests).
    void setSystemOpenerEnabled(bool enabled) { m_systemOpener = enabled; }

    // Incoming URLs: handed to the delegate as the raw text.
    bool handleIncomingURL(const QString& text, const QString& sourceApplication = {});

    // Ends the process with `status` (through the exit handler when set).
    void exitProcess(int status);
    void setExitHandler(std::function<void(int)> handler) { m_exitHandler = std::move(handler); }
    QList<int> exitRequests() const { return m_exits; }

    // Back to a fresh state, with the system opener off and exits recorded
    // only (tests).
    void resetForTesting();

private:
    void requestNotificationToken();
    Application();
    void post(const QString& name);

    ApplicationDelegate* m_delegate = nullptr;
    ApplicationState m_state = ApplicationState::Inactive;
    int m_badge = 0;
    QList<int> m_badgeHistory;
    int m_notificationTypes = 0;
    bool m_registered = false;
    std::shared_ptr<RemoteNotificationTokenSource> m_tokenSource;
    QList<OpenedURL> m_opened;
    bool m_systemOpener = true;
    std::function<void(int)> m_exitHandler;
    QList<int> m_exits;
};

} // namespace kit
