#pragma once
// Plain HTTP routes: method and path → handler. Used for the control port
// and for the GET services beside the API (store lookup, nearby search).
// A path ending in "/*" matches everything below it.

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QList>
#include <QString>
#include <functional>

namespace sandbox {

class Sandbox;

using HttpHandler = std::function<HttpResponse(const HttpRequest&, Sandbox&)>;

class HttpRoutes {
public:
    void add(const QByteArray& method, const QString& path, HttpHandler handler);
    // The handler for the request, or nothing. `pathKnown` tells whether
    // the path exists for another method (405 rather than 404).
    const HttpHandler* find(const QByteArray& method, const QString& path, bool* pathKnown = nullptr) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix = false;
        HttpHandler handler;
        bool matches(const QString& p) const;
    };
    QList<Route> m_routes;
};

} // namespace sandbox
