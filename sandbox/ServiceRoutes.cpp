// GET services on the HTTPS port beside the API: the application store's
// lookup, the map kit's nearby search and the files received by uploads.

#include "Area.h"
#include "HttpRoutes.h"
#include "NearbyPlaces.h"
#include "Routes.h"
#include "Sandbox.h"

#include "kit/foundation/Value.h"

namespace sandbox {

namespace {

void registerServices(HttpRoutes& routes) {
    // Store lookup: the record /ctl/store set (any JSON value), for any id.
    routes.add("GET", QStringLiteral("/store/lookup"), [](const HttpRequest& request, Sandbox& sandbox) {
        if (request.queryValue(QStringLiteral("id")).isEmpty())
            return HttpResponse::json(QVariantMap{{QStringLiteral("resultCount"), 0},
                                                  {QStringLiteral("results"), QVariantList()}});
        HttpResponse r = HttpResponse::json(sandbox.storeAnswer());
        r.contentType = "text/javascript; charset=utf-8";
        return r;
    });

    // Uploaded files by the name the upload answer gave them.
    routes.add("GET", QStringLiteral("/uploads/*"), [](const HttpRequest& request, Sandbox& sandbox) {
        const QString name = request.path.section(u'/', 2);
        const UploadStore::File* file = name.contains(u'/') ? nullptr : sandbox.uploads().find(name);
        if (!file) return HttpResponse::error(404, QStringLiteral("no such file"));
        return HttpResponse::bytes(file->bytes, file->contentType);
    });

    routes.add("GET", QStringLiteral("/map/nearby"), [](const HttpRequest& request, Sandbox& sandbox) {
        return HttpResponse::json(sandbox.nearby().search(
            request.queryValue(QStringLiteral("keyword")), request.queryValue(QStringLiteral("lat")),
            request.queryValue(QStringLiteral("lng")), request.queryValue(QStringLiteral("radius")),
            request.queryValue(QStringLiteral("page"))));
    });
}

} // namespace

Area serviceArea() { return {QStringLiteral("services"), {}, {}, nullptr, registerServices, nullptr}; }

} // namespace sandbox
