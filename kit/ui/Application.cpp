/*
 * Keeps the application's state in m_state and passes its events on, first to the delegate, if one
 * is set, and then as a notice under the names below. A call that would repeat the current state
 * sends nothing, and the way to and from the background passes through Inactive. The same object
 * asks m_tokenSource for the notification token, judges and opens URLs, and ends the process.
 * Badge numbers, opened URLs and exit requests are also kept in lists that can be read back.
 */
#include "Application.h"

#include "RemoteNotificationTokenSource.h"
#include "Window.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/StartGate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace kit {

Application& Application::shared() {
    // Never deleted, so it is still there while other statics are destroyed at exit.
    static Application* app = new Application;
    return *app;
}

Application::Application() : m_tokenSource(std::make_shared<FixedTokenSource>()) {}

QString Application::didEnterBackgroundNotification() { return QStringLiteral("ApplicationDidEnterBackgroundNotification"); }
QString Application::willEnterForegroundNotification() { return QStringLiteral("ApplicationWillEnterForegroundNotification"); }
QString Application::didBecomeActiveNotification() { return QStringLiteral("ApplicationDidBecomeActiveNotification"); }
QString Application::willResignActiveNotification() { return QStringLiteral("ApplicationWillResignActiveNotification"); }
QString Application::willTerminateNotification() { return QStringLiteral("ApplicationWillTerminateNotification"); }
QString Application::didReceiveMemoryWarningNotification() {
    return QStringLiteral("ApplicationDidReceiveMemoryWarningNotification");
}

void Application::post(const QString& name) { NotificationCenter::defaultCenter().post(name); }

bool Application::launch(const QVariantMap& options) {
    // What can wait for the first frame waits while the delegate launches;
    // the key window's first paint opens the gate (Window::makeKeyAndVisible).
    auto shown = [] { return Window::keyWindow() && Window::keyWindow()->isVisible(); };
    const bool shownBefore = shown();
    startgate::close();
    bool answer = m_delegate ? m_delegate->didFinishLaunching(options) : true;
    // The gate stays shut only if this launch brought the key window up, as that window's first
    // paint will open it. If the window was already up, or none is visible, no such paint can be
    // counted on, so it opens here.
    if (shownBefore || !shown()) startgate::open();
    becomeActive();
    return answer;
}

void Application::resignActive() {
    if (m_state != ApplicationState::Active) return;
    // Set before the delegate is told, so a delegate that reads state() sees the new value. The
    // other state changes keep this order too.
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->applicationWillResignActive();
    post(willResignActiveNotification());
}

void Application::enterBackground() {
    if (m_state == ApplicationState::Background) return;
    // From Active this sends the will-resign pair first; from Inactive it does nothing.
    resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate) m_delegate->applicationDidEnterBackground();
    post(didEnterBackgroundNotification());
}

void Application::enterForeground() {
    // From Inactive this part is skipped and only did-become-active is sent; from Active nothing
    // is sent at all.
    if (m_state == ApplicationState::Background) {
        m_state = ApplicationState::Inactive;
        if (m_delegate) m_delegate->applicationWillEnterForeground();
        post(willEnterForegroundNotification());
    }
    becomeActive();
}

void Application::becomeActive() {
    if (m_state == ApplicationState::Active) return;
    m_state = ApplicationState::Active;
    if (m_delegate) m_delegate->applicationDidBecomeActive();
    post(didBecomeActiveNotification());
}

void Application::terminate() {
    if (m_delegate) m_delegate->applicationWillTerminate();
    post(willTerminateNotification());
}

void Application::simulateMemoryWarning() {
    if (m_delegate) m_delegate->applicationDidReceiveMemoryWarning();
    post(didReceiveMemoryWarningNotification());
}

void Application::setApplicationIconBadgeNumber(int number) {
    // A negative number counts as 0, and the history keeps the value after that: -3 is recorded as
    // 0.
    m_badge = std::max(0, number);
    m_badgeHistory << m_badge;
}

void Application::registerForRemoteNotifications() {
    // Asked for during the launch, the token is asked for once the first
    // frame is up: nothing of it shows in that frame, and what the app does
    // with it (writing it down) starts a thread.
    QPointer<Application> self(this);
    startgate::afterFirstFrame([self] {
        if (self) self->requestNotificationToken();
    });
}

void Application::requestNotificationToken() {
    // This copy keeps the source alive through the request, even if setTokenSource replaces it
    // meanwhile.
    std::shared_ptr<RemoteNotificationTokenSource> source = m_tokenSource;
    if (!source) return;
    QPointer<Application> self(this);
    source->requestToken(
        [self](const QByteArray& token) {
            // The answer may come later, so the delegate is looked up on arrival: whichever is set
            // then gets the token. m_registered turns true only here, not when the token is asked
            // for.
            if (!self) return;
            self->m_registered = true;
            if (self->m_delegate) self->m_delegate->didRegisterForRemoteNotifications(token);
        },
        [self](const QString& error) {
            if (self && self->m_delegate) self->m_delegate->didFailToRegisterForRemoteNotifications(error);
        });
}

void Application::registerForRemoteNotificationTypes(int types) {
    m_notificationTypes = types;
    registerForRemoteNotifications();
}

void Application::registerUserNotificationSettings(int types) { m_notificationTypes = types; }

void Application::setTokenSource(std::shared_ptr<RemoteNotificationTokenSource> source) {
    m_tokenSource = std::move(source);
}

void Application::receiveRemoteNotification(const QVariantMap& userInfo,
                                            std::function<void(BackgroundFetchResult)> done) {
    // Calling an empty std::function throws, so the wrapper lets the delegate answer without
    // checking whether anyone is listening.
    auto completion = [done](BackgroundFetchResult r) {
        if (done) done(r);
    };
    if (m_delegate) m_delegate->didReceiveRemoteNotification(userInfo, completion);
    else completion(BackgroundFetchResult::NoData);
}

namespace {
// The scheme as written (before the first ':'), or empty.
QString schemeOf(const QString& text) {
    // A scheme starts with a letter, so "12:30" has none. Case is kept, which is why the callers
    // lower it before comparing.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// "tel:" or "tel://" followed by a dialable number.
bool isDialable(const QString& text) {
    // The middle part asks for at least one digit: "tel:10-86" passes, while "tel:*#" and
    // "tel:12a" do not.
    static const QRegularExpression re(QStringLiteral("^[Tt][Ee][Ll]:(//)?[0-9+*#,;()\\- ]*[0-9][0-9+*#,;()\\- ]*$"));
    return re.match(text).hasMatch();
}
} // namespace

bool Application::canOpenURL(const QString& text) const {
    const QString scheme = schemeOf(text).toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QUrl url(text, QUrl::StrictMode);
        // Text such as "https:abc" can parse without naming a host, so the host is checked as
        // well.
        return url.isValid() && !url.host().isEmpty();
    }
    if (scheme == QLatin1String("tel")) return isDialable(text);
    return false;
}

bool Application::openURL(const QString& text) {
    const bool can = canOpenURL(text);
    // Recorded before the refusal below, so a text that cannot be opened is listed too, with
    // opened false.
    m_opened << OpenedURL{text, can};
    if (!can) return false;
    const QString scheme = schemeOf(text).toLower();
    // The opener's own result is not passed on: true means the text is of a kind that can be
    // opened.
    if (scheme != QLatin1String("tel") && m_systemOpener) QDesktopServices::openUrl(QUrl(text));
    return true;
}

bool Application::handleIncomingURL(const QString& text, const QString& sourceApplication) {
    if (!m_delegate || text.isEmpty()) return false;
    return m_delegate->openURL(text, sourceApplication);
}

void Application::exitProcess(int status) {
    m_exits << status;
    // A handler takes the place of both the delegate's notice and the real exit.
    if (m_exitHandler) {
        m_exitHandler(status);
        return;
    }
    if (m_delegate) m_delegate->applicationWillTerminate();
    // This only asks the event loop to end, so control returns to the caller.
    QCoreApplication::exit(status);
}

void Application::resetForTesting() {
    m_delegate = nullptr;
    m_state = ApplicationState::Inactive;
    m_badge = 0;
    m_badgeHistory.clear();
    m_notificationTypes = 0;
    m_registered = false;
    m_tokenSource = std::make_shared<FixedTokenSource>();
    m_opened.clear();
    m_systemOpener = false;
    m_exits.clear();
    // An empty handler would let exitProcess end the test run; this one does nothing, so requests
    // are just recorded.
    m_exitHandler = [](int) {};
}

} // namespace kit
