#pragma once
// What one HTTP request carries: method, address, the caller's headers, and
// either a ready body (sent byte for byte), no body, or a multipart form.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include <QVariantMap>

namespace kit {

// One file of a multipart form.
struct HttpFilePart {
    QString fieldName;
    QString fileName;
    QString mimeType;
    QByteArray data;
};

struct HttpRequest {
    enum class Method { Get, Post };

    Method method = Method::Get;
    QUrl url;
    // Header fields set by the caller; they replace the session's defaults of
    // the same name (names compare case-insensitively).
    QMap<QString, QString> headers;
    // Header fields whose values are worked out when the request starts, not
    // when it is made (a signature too costly for a launch to wait for). A
    // null value sends no field; otherwise as `headers`, which they replace.
    QMap<QString, std::function<QString()>> lateHeaders;
    // The body exactly as it goes on the wire; nullopt sends none. A body
    // without a "Content-Type" header goes out as application/json.
    std::optional<QByteArray> body;
    // Multipart form: used when `multipart` is set or `files` or `formFields`
    // is non-empty (POST only). Its Content-Type, with the boundary, is always the form's own.
    QList<QPair<QString, QString>> formFields;
    QList<HttpFilePart> files;
    bool multipart = false;   // a form even when both lists are empty
    // Seconds without progress before the request fails; 0 or less: the
    // session's time-out.
    double timeout = 0;

    bool isMultipart() const { return multipart || !files.isEmpty() || !formFields.isEmpty(); }
};

// `url` with `parameters` as its query, each value as text.
QUrl urlWithQuery(const QUrl& url, const QVariantMap& parameters);

} // namespace kit
