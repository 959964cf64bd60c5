/*
 * Adds parameters behind the query an address already has: "?a=1" with a=2 becomes "?a=1&a=2", as
 * nothing is replaced.
 */
#include "HttpRequest.h"

#include "kit/foundation/Value.h"

#include <QUrlQuery>

namespace kit {

QUrl urlWithQuery(const QUrl& url, const QVariantMap& parameters) {
    if (parameters.isEmpty()) return url;
    QUrl out = url;
    QUrlQuery query(out);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.addQueryItem(it.key(), stringValue(it.value()));
    out.setQuery(query);
    return out;
}

} // namespace kit
