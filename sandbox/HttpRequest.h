#pragma once
// One HTTP/1.1 request as the server received it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace sandbox {

struct HttpRequest {
    QByteArray method;                              // "GET", "POST" ...
    QByteArray target;                              // request target as received
    QByteArray rawPath;                             // target without the query, still encoded
    QString path;                                   // rawPath percent-decoded
    QUrlQuery query;                                // the query, still encoded
    QByteArray version;                             // "HTTP/1.1" or "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> headers;   // in arrival order, names as sent
    QByteArray body;
    bool keepAlive = true;
    QHostAddress peer;

    // First value of a header, names compared without case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // A query value, fully decoded; empty when absent.
    QString queryValue(const QString& key) const;
    bool hasQueryValue(const QString& key) const;
    // The media type of Content-Type in lower case, without parameters.
    QByteArray mediaType() const;
};

} // namespace sandbox
