/*
 * Lookups over a received request: header searches walk the list in arrival order, query searches
 * go through QUrlQuery, and nothing here changes the request.
 */
#include "HttpRequest.h"

namespace sandbox {

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString HttpRequest::queryValue(const QString& key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool HttpRequest::hasQueryValue(const QString& key) const { return query.hasQueryItem(key); }

QByteArray HttpRequest::mediaType() const {
    QByteArray type = header("Content-Type");
    // Parameters are cut at the first semicolon before trimming, so "Text/HTML ; charset=utf-8"
    // gives "text/html".
    const auto semicolon = type.indexOf(';');
    if (semicolon >= 0) type.truncate(semicolon);
    return type.trimmed().toLower();
}

} // namespace sandbox
