#pragma once
// The application's delegate: told of launch, state changes, URLs opened in
// the application, and remote-notification registration and delivery. All
// calls come on the main thread.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace kit {

enum class BackgroundFetchResult { NewData, NoData, Failed };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(const QVariantMap& options) { return true; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    virtual void applicationDidReceiveMemoryWarning() {}

    // A URL opened in this application, as the raw text it came as.
    virtual bool openURL(const QString& url, const QString& sourceApplication) { return false; }

    virtual void didRegisterForRemoteNotifications(const QByteArray& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotifications(const QString& error) {}
    virtual void didReceiveRemoteNotification(const QVariantMap& userInfo,
                                              std::function<void(BackgroundFetchResult)> completion) {
        if (completion) completion(BackgroundFetchResult::NoData);
    }
};

} // namespace kit
