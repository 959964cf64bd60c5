#include "VTAppDelegate.h"

#include "AppGuider.h"
#include "AppHooks.h"
#include "PageManager.h"
#include "QKClientPayCenter.h"
#include "RawURL.h"

#include "ui/Theme.h"

#include "kit/services/NoticeOutbox.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/WebView.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientHZ.h"
#include "session/Department.h"
#include "session/UserCenter.h"
#include "session/OrderInfoManager.h"

namespace app {

VTAppDelegate::VTAppDelegate() = default;

VTAppDelegate::~VTAppDelegate() {
    kit::MapManager::shared().clearDelegate(this);
    if (m_guide) delete m_guide.data();
    // The screens go with the window, before the widgets' application ends.
    m_window.reset();
    PageManager::destroyInstance();
}

QString VTAppDelegate::urlScheme() {
    return kit::Settings::string(QStringLiteral("urlScheme"), QStringLiteral("qermotVantoroSolmereBrackwell"));
}

bool VTAppDelegate::didFinishLaunching(const QVariantMap&) {
    // The guide's first picture is decoded on a worker while the screens
    // are built.
    if (AppGuider::isDue()) AppGuider::decodeFirstPictureAhead();
    // Web pages' links into the app reach their screens, never the engine.
    kit::WebView::setOwnSchemes({urlScheme()});
    // The back-end clients learn the login session before any request. The
    // stored record (its token from the secret store) is read on a worker;
    // the launch's requests wait for it in their queues, the first frame
    // does not.
    AppHooks::connectClients();
    session::UserCenter::shareCenter().loadAhead();
    // 1, 2: outside services. The map kit's manager checks what it needs
    // once the first frame is on screen.
    m_mapManager = &kit::MapManager::shared();
    if (auto& start = AppHooks::startMapManager()) start(this);
    if (auto& registerApp = AppHooks::registerMessagingApp())
        registerApp(kit::Settings::string(QStringLiteral("wechatAppId"), QStringLiteral("wx51c7d2e08b4f9a63")));
    // The payment providers' notices a former run left untold go out again.
    kit::NoticeOutbox::shared().resume();
    // 3, 4: the window and the router.
    m_window = std::make_unique<kit::Window>(kit::Device::screenBounds());
    initUIFrame();
    // 5, 6: the version check with the installed version.
    const QString installed = kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")).toString();
    Q_UNUSED(installed)
    if (auto& check = AppHooks::startVersionCheck()) check();
    // 7: remote notifications for badge, sound and alert.
    auto& application = kit::Application::shared();
    const int types = kit::NotificationTypeBadge | kit::NotificationTypeSound | kit::NotificationTypeAlert;
    if (kit::Device::systemVersionInt() < 8) {
        application.registerForRemoteNotificationTypes(types);
    } else {
        application.registerForRemoteNotifications();
        application.registerUserNotificationSettings(types);
    }
    // 8: white, key and visible.
    m_window->setBackgroundColor(Qt::white);
    m_window->makeKeyAndVisible();
    // 9: the guide when due.
    appGuide();
    // 10: no badge.
    application.setApplicationIconBadgeNumber(0);
    return true;
}

void VTAppDelegate::initUIFrame() {
    PageManager* manager = PageManager::shareInstance();
    auto listURL = [](const QString& name) {
        const QString path = kit::Bundle::pathForResource(name);
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    };
    manager->setNaviCfgURL(listURL(QStringLiteral("NavigationConfigs.plist")));
    manager->setPageCfgURL(listURL(QStringLiteral("PageConfigs.plist")));
    manager->setNaviBarTextColor(Qt::white);
    manager->setNaviBarBackColor(ui::theme::accent());
    AppHooks::gotoPage() = [](const QString& pageId, const QVariantMap& params) {
        PageManager::shareInstance()->gotoPage(pageId, params);
    };
    AppHooks::gotoBackPage() = [] { PageManager::shareInstance()->gotoBackPage(); };
    AppHooks::gotoRoot() = [](bool toFirstTab) {
        PageManager* m = PageManager::shareInstance();
        PMNavigationPtr target = m->curStack();
        if (toFirstTab) {
            for (const StackInfoPtr& info : m->dataNaviCfg()) {
                if (info->type != StackTypeTab) continue;
                target = m->navigationForID(info->ID);
                break;
            }
        }
        if (target && target->stackInfo()) m->gotoPage(target->stackInfo()->rootID);
    };
    m_window->setRootViewController(manager->root());
}

void VTAppDelegate::appGuide() {
    if (!m_window || !AppGuider::isDue()) return;
    m_guide = new AppGuider(QRectF(QPointF(0, 0), m_window->frame().size()));
    m_window->addSubview(m_guide);
}

void VTAppDelegate::didRegisterForRemoteNotifications(const QByteArray& deviceToken) {
    if (deviceToken.isEmpty()) return;
    // The token's bytes as lower-case hexadecimal, two digits a byte. This
    // arrives during launch: the file is written on the store's writer
    // thread, and the exit below waits for it.
    kit::UserDefaults::standard().setValueInBackground(pushTokenKey(), QString::fromLatin1(deviceToken.toHex()));
}

void VTAppDelegate::didFailToRegisterForRemoteNotifications(const QString&) {}

void VTAppDelegate::didReceiveRemoteNotification(const QVariantMap&,
                                                 std::function<void(kit::BackgroundFetchResult)> completion) {
    kit::Application::shared().setApplicationIconBadgeNumber(0);
    if (completion) completion(kit::BackgroundFetchResult::NoData);
}

void VTAppDelegate::applicationWillEnterForeground() { kit::Application::shared().setApplicationIconBadgeNumber(0); }

void VTAppDelegate::applicationWillTerminate() {
    // Exit in a known order instead of leaving it to static destruction: the
    // back-end clients cancel what is in flight and go while the clock, the
    // queues and the event loop they use still run; then the session's
    // pending save is written, and the user defaults still on their way to
    // the file. What the clients' cancelled replies would have done is not
    // done.
    net::VantoroHttpClient::resetSharedClients();
    net::VantoroHttpClientHZ::resetSharedClient();
    session::UserCenter::shareCenter().waitForPendingSaves();
    kit::UserDefaults::standard().synchronize();
}

void VTAppDelegate::applicationDidBecomeActive() {
    if (auto& remind = AppHooks::versionCheckDidBecomeActive()) remind();
}

bool VTAppDelegate::openURL(const QString& url, const QString&) {
    handleOpenURL(url);
    return true;
}

void VTAppDelegate::handleOpenURL(const QString& url) {
    // A plain prefix test on the text as it came: the payment kits return
    // with the mixed-case word and must reach the payment centre.
    if (url.startsWith(urlScheme().toLower())) {
        if (!RawURL(url).path().isEmpty()) handleInAppPath(url);
        return;
    }
    QKClientPayCenter::sharePayService()->handleCallbackURL(url);
}

void VTAppDelegate::handleInAppPath(const QString& url) {
    const RawURL parts(url);
    const QStringList components = parts.pathComponents();
    if (parts.host() != QLatin1String("kvtm") || components.size() <= 2 || components.first() != QLatin1String("/"))
        return;
    gotoDept(components.at(1), components.at(2));
}

void VTAppDelegate::gotoDept(const QString& deptId, const QString& name) {
    auto department = std::make_shared<session::Department>();
    department->ID = deptId;
    department->name = name;
    session::OrderInfoManager* order = session::OrderInfoManager::shareManager();
    order->clear();
    order->orderType = session::OrderTypeAppointment;
    order->selectedDeparment = department;
    QVariantMap params{
        {QStringLiteral("deptId"), deptId},
        {QStringLiteral("deptName"), name},
        {QStringLiteral("isKSYS"), QStringLiteral("0")},
        {QStringLiteral("doctorListType"), QStringLiteral("2")},
        {QStringLiteral("curOrderType"), 1},
    };
    PageManager::shareInstance()->gotoPage(QStringLiteral("S10011"), params);
}

} // namespace app
