#pragma once
// The outcome of one HTTP operation, handed to its completion.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace kit {

struct HttpResult {
    enum class Error {
        None,          // accepted: 2xx, accepted content type, body read
        Cancelled,     // cancelled by the caller; not a failure of the request
        Transport,     // no answer: refused, reset, host not found ...
        Tls,           // certificate not trusted or not for this host
        TimedOut,      // no progress within the time-out
        Status,        // answered with a status outside 2xx
        ContentType,   // answered with a content type the session does not accept
        Parse,         // body is not JSON (sessions that parse JSON)
        TooLarge,      // body above the session's size limit
    };

    Error error = Error::None;
    QString errorMessage;
    QUrl url;
    // What arrived, also on a failure when the server answered at all.
    int statusCode = 0;          // 0 when no answer came
    QString contentType;         // the raw header value
    QByteArray body;
    // The parsed body (sessions that parse JSON, accepted replies only).
    QVariant json;
    // What the session's body reader made of the body (sessions with a
    // reader, accepted replies only).
    QVariant value;

    bool ok() const { return error == Error::None; }
    bool isCancelled() const { return error == Error::Cancelled; }
    bool isFailure() const { return error != Error::None && error != Error::Cancelled; }
    // The server answered (some status came back), whatever the outcome.
    bool hasResponse() const { return statusCode != 0; }
};

} // namespace kit
