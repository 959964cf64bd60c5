#pragma once
// The back-end's API: path → handler. Every API path is a POST of JSON (the
// upload path a multipart form); the sandbox checks the headers, the sign,
// the version and the session before a handler runs, and adds the envelope
// to what it answers.
//
// Adding an endpoint:
//     routes.add(QStringLiteral("/hospital/subhospital/list.json"), [](ApiContext& c) {
//         return ApiReply::ok({{"items", c.db.rows("SELECT ...")}});
//     });
// Login: Auto follows the back-end's list of login-only path prefixes
// (loginRequiredByDefault); Required and Optional override it. WhenPresented
// serves anonymous callers but checks a token that is sent (unknown or
// expired: -2, signed in elsewhere: -6).

#include "ApiContext.h"
#include "ApiReply.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace sandbox {

using ApiHandler = std::function<ApiReply(ApiContext&)>;

struct ApiRoute {
    enum class Login { Auto, Required, Optional, WhenPresented };
    QString path;
    ApiHandler handler;
    Login login = Login::Auto;
    bool needsLogin() const;
    // Whether a request carrying `token` must hold a live session.
    bool needsLogin(const QString& token) const;
};

class ApiRoutes {
public:
    void add(const QString& path, ApiHandler handler, ApiRoute::Login login = ApiRoute::Login::Auto);
    const ApiRoute* find(const QString& path) const;
    QStringList paths() const { return m_routes.keys(); }

    static bool loginRequiredByDefault(const QString& path);

private:
    QHash<QString, ApiRoute> m_routes;
};

} // namespace sandbox
