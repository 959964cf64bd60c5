/*
 * Drives login and logout over the push stream and keeps the outcome in m_state. A connect starts
 * login() when auto-login is on; login() checks the fields and sends one packet, and the answer's
 * callback sets the new state and then tells the listener. loginOut() handles its answer the same
 * way, while a disconnect changes the state only. The login fields share m_fieldsMutex, which is
 * released before a packet is sent or the listener is called.
 */
#include "NBUserModule.h"

#include "NBDebugLog.h"
#include "NBPacket.h"
#include "NBPacketFactory.h"
#include "NBResponse.h"
#include "NBStream.h"

NBUserModule::NBUserModule() : NBModule(QStringLiteral("NBUserModule"), 1000, 1999) {}

// Computed on each call from the current fields: uid 42 and resource "r1" give "42/r1".
QString NBUserModule::jid() const {
    std::lock_guard lock(m_fieldsMutex);
    const QString uid = kit::stringValue(m_uid);
    if (uid.isEmpty() || m_resource.isEmpty()) return QString();
    return QStringLiteral("%1/%2").arg(uid, m_resource);
}

QString NBUserModule::token() const { std::lock_guard lock(m_fieldsMutex); return m_token; }
void NBUserModule::setToken(const QString& token) { std::lock_guard lock(m_fieldsMutex); m_token = token; }
QVariant NBUserModule::uid() const { std::lock_guard lock(m_fieldsMutex); return m_uid; }
void NBUserModule::setUid(const QVariant& uid) { std::lock_guard lock(m_fieldsMutex); m_uid = uid; }
QString NBUserModule::resource() const { std::lock_guard lock(m_fieldsMutex); return m_resource; }
void NBUserModule::setResource(const QString& resource) { std::lock_guard lock(m_fieldsMutex); m_resource = resource; }
QString NBUserModule::deviceToken() const { std::lock_guard lock(m_fieldsMutex); return m_deviceToken; }
void NBUserModule::setDeviceToken(const QString& deviceToken) {
    std::lock_guard lock(m_fieldsMutex);
    m_deviceToken = deviceToken;
}
void NBUserModule::setNbUserModuleDelegate(const std::weak_ptr<NBUserModuleDelegate>& delegate) {
    std::lock_guard lock(m_fieldsMutex);
    m_delegate = delegate;
}

bool NBUserModule::informDelegate(const std::function<void(NBUserModuleDelegate&)>& fn) {
    std::shared_ptr<NBUserModuleDelegate> delegate;
    {
        // The weak pointer is locked here but used below, outside the mutex: a listener that asks
        // for token() or jid() would otherwise block on the mutex its own thread holds. The shared
        // pointer keeps the listener alive until fn returns.
        std::lock_guard lock(m_fieldsMutex);
        delegate = m_delegate.lock();
    }
    if (!delegate) return false;
    fn(*delegate);
    return true;
}

void NBUserModule::login() {
    auto stream = nbStream();
    if (!stream || !stream->isConnected()) {
        nb::debugLog(QStringLiteral("missing login params 'token'"));
        return;
    }
    QVariantMap body;
    {
        // One lock for all checks and reads, so the packet can't mix an old token with a new uid.
        // The jid is put together here because jid() would take the same non-recursive mutex
        // again. Each early return leaves m_state as it was.
        std::lock_guard lock(m_fieldsMutex);
        if (m_token.isEmpty()) {
            nb::debugLog(QStringLiteral("missing login params 'token'"));
            return;
        }
        // Kept as text from now on, so uid() returns "42" after a login with the number 42.
        if (kit::isNumber(m_uid)) m_uid = kit::stringValue(m_uid);
        const QString uid = kit::isText(m_uid) ? m_uid.toString() : QString();
        if (uid.isEmpty()) {
            nb::debugLog(QStringLiteral("missing login params 'uid'"));
            return;
        }
        if (m_resource.isEmpty()) {
            nb::debugLog(QStringLiteral("missing login params 'resource'"));
            return;
        }
        body.insert(QStringLiteral("token"), m_token);
        body.insert(QStringLiteral("jid"), QStringLiteral("%1/%2").arg(uid, m_resource));
        if (!m_deviceToken.isEmpty()) body.insert(QStringLiteral("deviceToken"), m_deviceToken);
    }
    auto packet = NBPacketFactory::loginPacket();
    packet->setMessageDict(body);
    // Set before sending, so an early answer's Authenticated isn't overwritten by Logging.
    m_state = NBUserModuleStateLogging;
    // A pending answer doesn't keep the module alive; if the module has gone, the callback does
    // nothing.
    std::weak_ptr<NBModule> weak = weak_from_this();
    sendPacket(packet, [weak](const std::shared_ptr<NBPacket>& answer) {
        auto self = std::static_pointer_cast<NBUserModule>(weak.lock());
        if (!self || !answer) return;   // no answer in time: the state stays
        auto response = NBResponse::modelObjectWithDict<NBResponse>(
            answer->messageDict() ? QVariant(*answer->messageDict()) : QVariant());
        if (response->f) {
            self->m_state = NBUserModuleStateAuthenticated;
            self->informDelegate([&](NBUserModuleDelegate& d) { d.nbUserModuleDidAuthenticate(*self, response); });
        } else {
            self->m_state = NBUserModuleStateAuthenticateFailed;
            self->informDelegate([&](NBUserModuleDelegate& d) { d.nbUserModuleDidNotAuthenticate(*self, response); });
        }
    });
}

void NBUserModule::loginOut() {
    // Without an answer this call leaves the state at LoggingOut; a refusal ends in LogoutFailed.
    m_state = NBUserModuleStateLoggingOut;
    std::weak_ptr<NBModule> weak = weak_from_this();
    sendPacket(NBPacketFactory::exitLoginPacket(), [weak](const std::shared_ptr<NBPacket>& answer) {
        auto self = std::static_pointer_cast<NBUserModule>(weak.lock());
        if (!self || !answer) return;
        auto response = NBResponse::modelObjectWithDict<NBResponse>(
            answer->messageDict() ? QVariant(*answer->messageDict()) : QVariant());
        if (response->f) {
            self->m_state = NBUserModuleStateLoggedOut;
            self->informDelegate([&](NBUserModuleDelegate& d) { d.nbUserModuleDidLoginOut(*self, response); });
        } else {
            self->m_state = NBUserModuleStateLogoutFailed;
            self->informDelegate([&](NBUserModuleDelegate& d) { d.nbUserModuleDidNotLoginOut(*self, response); });
        }
    });
}

void NBUserModule::nbStreamDidConnect(const std::shared_ptr<NBStream>&) {
    // Before login(), which moves the state on to Logging; the other way round Connected would
    // hide it.
    m_state = NBUserModuleStateConnected;
    if (m_autoLogin) login();
}

void NBUserModule::nbStreamDidDisconnect(const std::shared_ptr<NBStream>&, const std::optional<NBError>&) {
    m_state = NBUserModuleStateDisconnected;
}

void NBUserModule::nbStreamDidReceivePacket(const std::shared_ptr<NBStream>&, const std::shared_ptr<NBPacket>& packet) {
    // Packets the base class takes end here; only the rest are checked for 1005.
    if (didReceivePacket(packet)) return;
    if (packet && packet->messageType() == kRemoteLoginType) {
        m_state = NBUserModuleStateRemoteLogin;
        informDelegate([this](NBUserModuleDelegate& d) { d.nbUserModuleDidRemoteLogin(*this); });
    }
}
