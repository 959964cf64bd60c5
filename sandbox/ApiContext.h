#pragma once
// What an API handler gets: the request, its JSON parameters (or its
// multipart form), the caller's account when signed in, the campus the
// "hospital" header names, and the sandbox with its database.

#include "HttpRequest.h"
#include "MultipartForm.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace sandbox {

class Database;
class Sandbox;

struct ApiContext {
    const HttpRequest& request;
    Sandbox& sandbox;
    Database& db;
    QVariantMap params;                  // JSON body; empty without body or for a form
    std::optional<MultipartForm> form;   // multipart/form-data requests only
    qint64 accountId = 0;                // 0: nobody signed in (or the token is not active)
    QString token;                       // the "authentication" header as sent
    QString campus;                      // campus code of the "hospital" header, else the parent code

    bool signedIn() const { return accountId != 0; }
    // Who is asking, for what a client owns and its limits: the signed-in
    // account, else the device (its address).
    QString client() const;
    bool has(const QString& key) const;          // present and not null
    QVariant param(const QString& key) const { return params.value(key); }
    // Readings that take numbers and numeric texts alike.
    QString text(const QString& key) const;      // numbers in their shortest form
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    // A whole number exactly: a JSON number without a fraction, or a text of
    // decimal digits alone (an optional "-" before them); nothing for
    // anything else ("1 ", 1.5, true, a list).
    std::optional<qint64> wholeNumber(const QString& key) const;

    // Whether `text` is at most `maxLength` characters with no control or
    // invisible formatting character (direction overrides and the like), no
    // noncharacter (U+FFFF and its kind) and no half of a surrogate pair:
    // what a card number, a mobile or a short field may hold.
    static bool isPlainText(const QString& text, qsizetype maxLength);
    // The first row of page `pageNo` (from 1) of `pageSize` rows, clamped
    // so that a huge page number reads past the end instead of overflowing.
    static qint64 pageOffset(qint64 pageNo, qint64 pageSize);
};

} // namespace sandbox
