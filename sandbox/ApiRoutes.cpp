/*
 * Keeps the handlers by exact path and decides which of them need a session. An explicit login
 * setting on a route wins; Auto falls back to the path lists in loginRequiredByDefault().
 */
#include "ApiRoutes.h"

#include <cstdio>

namespace sandbox {

bool ApiRoute::needsLogin() const {
    switch (login) {
    case Login::Required: return true;
    case Login::Optional:
    case Login::WhenPresented: return false;
    case Login::Auto: break;
    }
    return ApiRoutes::loginRequiredByDefault(path);
}

bool ApiRoute::needsLogin(const QString& token) const {
    return login == Login::WhenPresented ? !token.isEmpty() : needsLogin();
}

bool ApiRoutes::loginRequiredByDefault(const QString& path) {
    // Each prefix ends in a slash, so "/order/" covers "/order/list.json" but not "/orders.json".
    static const char* const prefixes[] = {
        "/user/profile/", "/my/jiahao/", "/patient/", "/card/", "/manager/", "/order/",
        "/pay/", "/report/", "/checkupreport/", "/recipe/", "/surgery/",
    };
    for (const char* p : prefixes) {
        if (path.startsWith(QLatin1String(p))) return true;
    }
    return path == QLatin1String("/user/account/modifypassword.json")
           || path == QLatin1String("/wait/list.json");
}

void ApiRoutes::add(const QString& path, ApiHandler handler, ApiRoute::Login login) {
    // A second handler for the same path replaces the first; the line on stderr is the only sign.
    if (m_routes.contains(path)) std::fprintf(stderr, "sandbox: route %s added twice\n", qPrintable(path));
    m_routes.insert(path, ApiRoute{path, std::move(handler), login});
}

const ApiRoute* ApiRoutes::find(const QString& path) const {
    auto it = m_routes.constFind(path);
    // Points into the hash, so it must not be kept across a later add().
    return it == m_routes.constEnd() ? nullptr : &it.value();
}

} // namespace sandbox
