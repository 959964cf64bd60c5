#include "NBAdapter.h"

#include "NBAutoBeatModule.h"
#include "NBAutoReconnectModule.h"
#include "NBPacket.h"
#include "NBPushModule.h"
#include "NBStream.h"
#include "NBSystemNoticeModule.h"
#include "NBUserModule.h"
#include "NubixPushManager.h"
#include "PushSession.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"

#include <algorithm>
#include <utility>

namespace {

// The application id; the push server knows the app's connections by it.
const char* const kResource = "u_xtr_hxzwzza_neenjxrz";

std::mutex g_instanceMutex;
std::shared_ptr<NBAdapter>& instance() {
    static std::shared_ptr<NBAdapter> adapter;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "push adapter", &NBAdapter::resetForTesting);
    (void)registered;
    return adapter;
}

} // namespace

QString NBAdapter::didEnterBackgroundNotification() { return kit::Application::didEnterBackgroundNotification(); }
QString NBAdapter::didBecomeActiveNotification() { return kit::Application::didBecomeActiveNotification(); }

std::shared_ptr<NBAdapter> NBAdapter::sharedInstance() {
    std::lock_guard lock(g_instanceMutex);
    auto& adapter = instance();
    if (!adapter) {
        adapter.reset(new NBAdapter());
        adapter->installNotifications();
    }
    return adapter;
}

void NBAdapter::resetForTesting() {
    std::shared_ptr<NBAdapter> adapter;
    {
        std::lock_guard lock(g_instanceMutex);
        adapter.swap(instance());
    }
    if (!adapter) return;
    adapter->uninstallNotifications();
    adapter->cancelRetry();
    adapter->teardownStream();
}

NBAdapter::NBAdapter() = default;

NBAdapter::~NBAdapter() = default;

void NBAdapter::installNotifications() {
    auto& center = kit::NotificationCenter::defaultCenter();
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    m_backgroundObserver = kit::ObserverToken(center.addObserver(didEnterBackgroundNotification(), [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->applicationDidEnterBackground();
    }));
    m_loginObserver = kit::ObserverToken(center.addObserver(loginNotification(), [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->loginNBUser();
    }));
    m_logoutObserver = kit::ObserverToken(center.addObserver(logoutNotification(), [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->systemDidLogoutSuccessfully();
    }));
    // At exit the connection, its modules and their timers end here, before
    // the process takes the queues and the clock away.
    m_terminateObserver = kit::ObserverToken(center.addObserver(
        kit::Application::willTerminateNotification(), [](const kit::Notification&) { NBAdapter::shutdown(); }));
}

void NBAdapter::shutdown() {
    resetForTesting();
    kit::SerialQueue::waitAllIdle();
}

void NBAdapter::uninstallNotifications() {
    m_backgroundObserver.reset();
    m_loginObserver.reset();
    m_logoutObserver.reset();
    m_activeObserver.reset();
    m_terminateObserver.reset();
}

void NBAdapter::applicationDidEnterBackground() {
    // Coming back to the foreground reconnects, from the first trip on.
    if (!m_activeObserver.id()) {
        std::weak_ptr<NBAdapter> weak = weak_from_this();
        m_activeObserver = kit::ObserverToken(kit::NotificationCenter::defaultCenter().addObserver(
            didBecomeActiveNotification(), [weak](const kit::Notification&) {
                if (auto self = weak.lock()) self->applicationDidBecomeActive();
            }));
    }
    cancelRetry();
    m_connectWhenClosed = false;
    disconnect();
}

void NBAdapter::applicationDidBecomeActive() { connect(); }

void NBAdapter::loginNBUser() {
    // A connection made for another session (the former account's, whose
    // sign-out may still be on its way to the server) is closed first; the
    // login for the session signed in now follows once it is gone.
    auto s = stream();
    if (s && (s->isConnected() || s->isConnecting())) {
        if (loginServesSession(PushSession::current())) return;
        m_connectWhenClosed = true;
        s->disconnect();
        // Closed by itself just before the mark could be seen: connect here.
        if (!s->isConnected() && !s->isConnecting() && m_connectWhenClosed.exchange(false)) connect();
        return;
    }
    connect();
}

bool NBAdapter::loginServesSession(const PushSession::Info& session) const {
    auto login = userModule();
    // Still connecting: the login is made from the session of that moment.
    if (!login) return true;
    if (login->state() == NBUserModuleStateLoggingOut || login->state() == NBUserModuleStateLoggedOut) return false;
    return login->token() == session.authToken && kit::stringValue(login->uid()) == kit::stringValue(session.userId);
}

void NBAdapter::systemDidLogoutSuccessfully() {
    cancelRetry();
    m_connectWhenClosed = false;
    if (auto module = userModule()) module->loginOut();
}

std::shared_ptr<NBStream> NBAdapter::initStream() {
    auto stream = NBStream::create();
    stream->addDelegate(shared_from_this(), &stream->nubixQueue());
    std::lock_guard lock(m_mutex);
    m_stream = stream;
    return stream;
}

void NBAdapter::setupNBStream() { initStream(); }

void NBAdapter::connect() {
    auto s = stream();
    if (!s) s = initStream();
    s->connectHost(kit::Settings::string(QStringLiteral("pushHost")),
                   kit::Settings::integer(QStringLiteral("pushPort"), kDefaultPort));
}

void NBAdapter::disconnect() {
    auto s = stream();
    if (s && s->isConnected()) s->disconnect();
}

void NBAdapter::shouldReconnect() {
    disconnect();
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    kit::after(1.0, [weak] {
        if (auto self = weak.lock()) self->connect();
    });
}

bool NBAdapter::shouldRetry() const {
    if (kit::Application::shared().state() == kit::ApplicationState::Background) return false;
    if (!stream()) return false;   // torn down (logged in elsewhere): waits for the next login notice
    return PushSession::current().isLogined;
}

double NBAdapter::nextRetryDelay() const {
    return std::min(kMaxRetryDelay, kFirstRetryDelay * double(1 << std::min(m_retries, 16)));
}

bool NBAdapter::isRetryScheduled() const { return m_retryWork != 0; }

void NBAdapter::scheduleRetry() {
    if (m_retryWork || !shouldRetry()) return;
    const double delay = nextRetryDelay();
    ++m_retries;
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    m_retryWork = kit::after(delay, [weak] {
        if (auto self = weak.lock()) self->retryConnect();
    });
}

void NBAdapter::retryConnect() {
    m_retryWork = 0;
    if (!shouldRetry()) return;
    auto s = stream();
    if (s->isConnected() || s->isConnecting()) return;
    connect();
    // Refused at once (no address, socket busy): try again later. A refused
    // or failed connection reports a disconnect, which schedules the next.
    if (!s->isConnected() && !s->isConnecting()) scheduleRetry();
}

void NBAdapter::cancelRetry() {
    if (m_retryWork) kit::Scheduler::instance().cancel(m_retryWork);
    m_retryWork = 0;
}

std::shared_ptr<NubixPushManager> NBAdapter::nubixPushManager() {
    std::lock_guard lock(m_mutex);
    if (!m_pushManager) m_pushManager = std::make_shared<NubixPushManager>();
    return m_pushManager;
}

std::shared_ptr<NBAutoReconnectModule> NBAdapter::nbAutoReconnectModule() const {
    std::lock_guard lock(m_mutex);
    return m_reconnectModule;
}

void NBAdapter::setNbAutoReconnectModule(const std::shared_ptr<NBAutoReconnectModule>& module) {
    std::lock_guard lock(m_mutex);
    m_reconnectModule = module;
}

std::shared_ptr<NBStream> NBAdapter::stream() const {
    std::lock_guard lock(m_mutex);
    return m_stream;
}

std::shared_ptr<NBUserModule> NBAdapter::userModule() const {
    std::lock_guard lock(m_mutex);
    return m_userModule;
}

std::shared_ptr<NBPushModule> NBAdapter::pushModule() const {
    std::lock_guard lock(m_mutex);
    return m_pushModule;
}

std::shared_ptr<NBSystemNoticeModule> NBAdapter::systemNoticeModule() const {
    std::lock_guard lock(m_mutex);
    return m_systemNoticeModule;
}

bool NBAdapter::hasBeatModule() const {
    std::lock_guard lock(m_mutex);
    return bool(m_beatModule);
}

void NBAdapter::nbStreamDidConnect(const std::shared_ptr<NBStream>& s) {
    if (!s || s != stream()) return;
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    s->nubixQueue().async([weak, s] {
        if (auto self = weak.lock()) self->addNonAuthenticateModules(s);
    });
}

void NBAdapter::addNonAuthenticateModules(const std::shared_ptr<NBStream>& s) {
    if (s != stream()) return;   // torn down meanwhile
    auto beat = std::make_shared<NBAutoBeatModule>();
    beat->activate(s);

    std::shared_ptr<NBAutoReconnectModule> reconnect;
    {
        std::lock_guard lock(m_mutex);
        m_beatModule = beat;
        if (!m_reconnectModule) {
            reconnect = NBAutoReconnectModule::make();
            reconnect->setAttemptReconnectTimes(kReconnectAttempts);
            reconnect->setMaxFreeInterval(kMaxFreeInterval);
            m_reconnectModule = reconnect;
        }
    }
    if (reconnect) reconnect->activate(s);

    const PushSession::Info session = PushSession::current();
    auto login = std::make_shared<NBUserModule>();
    login->setToken(session.authToken);
    login->setUid(session.userId);
    login->setResource(QString::fromLatin1(kResource));
    const QString pushToken = kit::UserDefaults::standard().stringForKey(QStringLiteral("pushtoken"));
    if (!pushToken.isNull()) login->setDeviceToken(pushToken);
    login->setNbUserModuleDelegate(std::static_pointer_cast<NBUserModuleDelegate>(shared_from_this()));
    {
        std::lock_guard lock(m_mutex);
        m_userModule = login;
    }
    login->activate(s);
    login->manualLogin();
}

void NBAdapter::nbUserModuleDidAuthenticate(NBUserModule& module, const std::shared_ptr<NBResponse>&) {
    auto s = stream();
    if (!s || module.nbStream() != s) return;
    m_retries = 0;   // the connection is back: the next loss starts from the first delay
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    s->nubixQueue().sync([weak, s] {
        if (auto self = weak.lock()) self->addAuthenticateModules(s);
    });
}

void NBAdapter::addAuthenticateModules(const std::shared_ptr<NBStream>& s) {
    if (s != stream()) return;
    std::shared_ptr<NBPushModule> push;
    std::shared_ptr<NBSystemNoticeModule> notices;
    QVariant loginUserId;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pushModule) push = m_pushModule = std::make_shared<NBPushModule>();
        if (!m_systemNoticeModule) notices = m_systemNoticeModule = std::make_shared<NBSystemNoticeModule>();
        if (m_userModule) loginUserId = m_userModule->uid();
    }
    // What these modules deliver belongs to the user this login was made for,
    // whoever is signed in by the time it arrives.
    if (push || notices) nubixPushManager()->setLoginUserId(loginUserId);
    if (push) {
        push->activate(s);
        nubixPushManager()->setPushModule(push);
    }
    if (notices) {
        notices->activate(s);
        nubixPushManager()->setSystemNoticeModule(notices);
    }
    // Hand over what arrived before the modules listened, ahead of anything
    // the stream delivers to them from now on.
    const QList<std::shared_ptr<NBPacket>> early = std::exchange(m_earlyFrames, {});
    for (const auto& packet : early) handOver(s, packet, push, notices);
    // Frames the stream cut before this point went out to its listeners of
    // then (the adapter, not the new modules); their delivery may still be
    // queued behind this set-up. Everything cut from now on reaches the
    // modules directly, and its delivery to the adapter comes after the
    // marker below.
    if (!push && !notices) return;
    m_handingOver = true;
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    s->nubixQueue().async([weak] {
        if (auto self = weak.lock()) self->m_handingOver = false;
    });
}

void NBAdapter::handOver(const std::shared_ptr<NBStream>& s, const std::shared_ptr<NBPacket>& packet,
                         const std::shared_ptr<NBPushModule>& push, const std::shared_ptr<NBSystemNoticeModule>& notices) {
    std::shared_ptr<NBModule> module;
    if (push && push->checkIfModulePacket(*packet)) module = push;
    else if (notices && notices->checkIfModulePacket(*packet)) module = notices;
    if (!module) return;
    module->moduleQueue().async([module, s, packet] { module->nbStreamDidReceivePacket(s, packet); });
}

void NBAdapter::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>& s, const std::shared_ptr<NBPacket>& packet) {
    if (!s || !packet || s != stream()) return;
    const auto type = packet->messageType();
    const bool pushOrNotice = (type >= 6000 && type <= 6001) || (type >= 9000 && type <= 9999);
    if (!pushOrNotice) return;
    std::shared_ptr<NBPushModule> push;
    std::shared_ptr<NBSystemNoticeModule> notices;
    {
        std::lock_guard lock(m_mutex);
        if (!m_userModule) return;
        if (m_pushModule && !m_handingOver) return;   // the modules heard of it themselves
        push = m_pushModule;
        notices = m_systemNoticeModule;
    }
    if (push || notices) handOver(s, packet, push, notices);
    else if (m_earlyFrames.size() < kMaxEarlyFrames) m_earlyFrames.append(packet);
}

void NBAdapter::nbUserModuleDidLoginOut(NBUserModule& module, const std::shared_ptr<NBResponse>&) {
    // Only the current login's answer closes the current connection.
    if (&module == userModule().get()) disconnect();
}

void NBAdapter::nbUserModuleDidNotLoginOut(NBUserModule& module, const std::shared_ptr<NBResponse>&) {
    if (&module == userModule().get()) disconnect();
}

void NBAdapter::nbStreamDidDisconnect(const std::shared_ptr<NBStream>& s, const std::optional<NBError>& error) {
    if (!s || s != stream()) return;
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    // Closed to log in for another session: connect again for it now.
    if (m_connectWhenClosed.exchange(false)) {
        kit::async([weak] {
            if (auto self = weak.lock()) self->connect();
        });
    } else if (error) {
        // Lost, not closed on purpose (background, sign-out): come back by itself.
        kit::async([weak] {
            if (auto self = weak.lock()) self->scheduleRetry();
        });
    }
    s->nubixQueue().async([weak, s] {
        auto self = weak.lock();
        if (!self || s != self->stream()) return;
        self->removeNonAuthenticateModules();
        self->removeAuthenticateModules();
        self->m_earlyFrames.clear();
        self->m_handingOver = false;
    });
}

void NBAdapter::removeNonAuthenticateModules() {
    std::shared_ptr<NBUserModule> login;
    std::shared_ptr<NBAutoBeatModule> beat;
    {
        std::lock_guard lock(m_mutex);
        login.swap(m_userModule);
        beat.swap(m_beatModule);
    }
    if (login) login->deactivate();
    if (beat) beat->deactivate();
}

void NBAdapter::removeAuthenticateModules() {
    std::shared_ptr<NBPushModule> push;
    std::shared_ptr<NBSystemNoticeModule> notices;
    std::shared_ptr<NubixPushManager> manager;
    {
        std::lock_guard lock(m_mutex);
        push.swap(m_pushModule);
        notices.swap(m_systemNoticeModule);
        manager.swap(m_pushManager);
    }
    if (push) push->deactivate();
    if (notices) notices->deactivate();
    if (manager) manager->detachModules();
}

void NBAdapter::removeAllActivatedModules() {
    std::shared_ptr<NBAutoReconnectModule> reconnect;
    {
        std::lock_guard lock(m_mutex);
        reconnect.swap(m_reconnectModule);
    }
    if (reconnect) {
        reconnect->deactivate();
        reconnect->teardownNetworkMonitoring();
        reconnect->cancelReconnectTimer();
    }
    removeNonAuthenticateModules();
    removeAuthenticateModules();
}

void NBAdapter::nbUserModuleDidRemoteLogin(NBUserModule& module) {
    auto s = stream();
    if (!s || module.nbStream() != s) return;
    std::weak_ptr<NBAdapter> weak = weak_from_this();
    s->nubixQueue().sync([weak] {
        if (auto self = weak.lock()) self->teardownStream();
    });
    doSomethingForLoginRemotely();
}

void NBAdapter::teardownStream() {
    std::shared_ptr<NBStream> s;
    {
        std::lock_guard lock(m_mutex);
        s.swap(m_stream);
    }
    if (s) s->removeDelegate(this);
    removeAllActivatedModules();
    // The old connection goes with its stream: nothing may arrive on it for
    // the account any more.
    if (s) s->disconnect();
}
