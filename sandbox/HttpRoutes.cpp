/*
 * Keeps routes in the order they were added and searches them in two passes, so for one method an
 * exact path wins over a prefix, and the earlier route wins within a pass.
 */
#include "HttpRoutes.h"

namespace sandbox {

bool HttpRoutes::Route::matches(const QString& p) const {
    if (!prefix) return p == path;
    return p.startsWith(path) && p.size() > path.size();
}

void HttpRoutes::add(const QByteArray& method, const QString& path, HttpHandler handler) {
    Route r;
    r.method = method;
    r.prefix = path.endsWith(QLatin1String("/*"));
    r.path = r.prefix ? path.chopped(1) : path;
    r.handler = std::move(handler);
    m_routes.append(std::move(r));
}

const HttpHandler* HttpRoutes::find(const QByteArray& method, const QString& path, bool* pathKnown) const {
    if (pathKnown) *pathKnown = false;
    // Exact paths before prefixes.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Route& r : m_routes) {
            if (r.prefix != (pass == 1) || !r.matches(path)) continue;
            if (pathKnown) *pathKnown = true;
            // With another method the search goes on, and pathKnown stays true.
            if (r.method == method) return &r.handler;
        }
    }
    return nullptr;
}

} // namespace sandbox
