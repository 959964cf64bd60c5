#pragma once
// The application's delegate: builds the window and the page router at
// launch, registers for remote notifications and keeps the device token,
// keeps the badge at zero, shows the first-launch guide when it is due,
// and routes the URLs other applications open in this one. It is also the
// map kit's general delegate, whose network and permission states it hears
// and leaves alone.

#include "AppGuider.h"

#include "kit/services/MapManager.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Window.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace app {



class VTAppDelegate : public QObject, public kit::ApplicationDelegate, public kit::MapGeneralDelegate {
    Q_OBJECT
public:
    VTAppDelegate();
    ~VTAppDelegate() override;

    // The launch sequence; answers YES.
    bool didFinishLaunching(const QVariantMap& options) override;
    // Router set-up: the two lists, the bar style, the window's root.
    void initUIFrame();
    // Shows the first-launch guide over the window when it is due.
    void appGuide();

    void didRegisterForRemoteNotifications(const QByteArray& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const QString& error) override;
    void didReceiveRemoteNotification(const QVariantMap& userInfo,
                                      std::function<void(kit::BackgroundFetchResult)> completion) override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    // The app's part of an orderly exit (see the .cpp); the push client and
    // the message store end on the will-terminate notice that follows.
    void applicationWillTerminate() override;

    // Both URL entries: in-application links open their page, every other
    // URL goes to the payment centre. Always YES.
    bool openURL(const QString& url, const QString& sourceApplication) override;
    void handleOpenURL(const QString& url);
    void handleInAppPath(const QString& url);
    void gotoDept(const QString& deptId, const QString& name);

    kit::Window* window() const { return m_window.get(); }
    AppGuider* guide() const { return m_guide; }
    // The map kit's manager, started at launch (nullptr before).
    kit::MapManager* mapManager() const { return m_mapManager; }

    // The map kit's states: nothing to do with them.
    void onGetNetworkState(int) override {}
    void onGetPermissionState(int) override {}

    // The user-defaults key of the device token.
    static QString pushTokenKey() { return QStringLiteral("pushtoken"); }
    // The scheme word of in-application links and payment returns.
    static QString urlScheme();

private:
    std::unique_ptr<kit::Window> m_window;
    QPointer<AppGuider> m_guide;
    kit::MapManager* m_mapManager = nullptr;
};

} // namespace app
