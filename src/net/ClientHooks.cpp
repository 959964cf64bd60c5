/*
 * Holds the callbacks through which the clients reach the layers above, each in a function-local
 * static built on first use. Accessors return references, so a hook is connected by assigning to
 * the result, and the reading helpers give a default while it is unset.
 */
#include "ClientHooks.h"

#include "kit/foundation/Clock.h"

namespace net {

ClientHooks::Session& ClientHooks::session() {
    static Session s;
    return s;
}

void ClientHooks::setSession(Session session) { ClientHooks::session() = std::move(session); }

QString ClientHooks::authToken() {
    const auto& provider = session().authToken;
    // The text must be null here, not just empty: isLogined() tests isNull().
    return provider ? provider() : QString();
}

bool ClientHooks::sessionLoaded() {
    const auto& loaded = session().isLoaded;
    return !loaded || loaded();
}

void ClientHooks::whenSessionLoaded(std::function<void()> fn) {
    // With no whenLoaded there is nothing to wait on, so fn is queued even if isLoaded answers
    // false.
    const auto& when = session().whenLoaded;
    if (when && !sessionLoaded()) when(std::move(fn));
    else kit::async(std::move(fn));
}

std::function<void(const QString&, const QVariantMap&)>& ClientHooks::gotoPage() {
    static std::function<void(const QString&, const QVariantMap&)> f;
    return f;
}

std::function<void()>& ClientHooks::gotoBackPage() {
    static std::function<void()> f;
    return f;
}

std::function<const void*()>& ClientHooks::requester() {
    static std::function<const void*()> f;
    return f;
}

const void* ClientHooks::currentRequester() {
    const auto& f = requester();
    return f ? f() : nullptr;
}

std::function<void()>& ClientHooks::startForcedStoreCheck() {
    static std::function<void()> f;
    return f;
}

} // namespace net
