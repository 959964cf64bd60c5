/*
 * Builds answers and turns them into the bytes to send. An answer is either complete or carries
 * work in offThread; that work returns a second function, which returns the next answer, so the
 * two stages can run on different threads. then() adds a step to either kind without starting the
 * work, and settled() runs both stages in place until a complete answer is left.
 */
#include "HttpResponse.h"

#include "kit/foundation/Json.h"

#include <QVariantMap>

namespace sandbox {

HttpResponse HttpResponse::json(const QVariant& value, int status) {
    HttpResponse r;
    r.status = status;
    r.body = kit::json::serialize(value);
    return r;
}

HttpResponse HttpResponse::error(int status, const QString& message) {
    return json(QVariantMap{{QStringLiteral("error"), message}}, status);
}

HttpResponse HttpResponse::bytes(const QByteArray& body, const QByteArray& contentType, int status) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

HttpResponse HttpResponse::later(std::function<Finish()> work) {
    HttpResponse r;
    r.offThread = std::move(work);
    return r;
}

HttpResponse HttpResponse::then(std::function<HttpResponse(HttpResponse)> step) && {
    if (!offThread) return step(std::move(*this));
    // The new answer carries only the wrapped work; status, headers and body come from what
    // finish() and the step return.
    return later([work = std::move(offThread), step = std::move(step)]() -> Finish {
        // Only work() runs in the first stage. The step waits inside the returned Finish, so it
        // runs on the request thread and may use what that thread owns.
        Finish finish = work();
        return [finish = std::move(finish), step] { return step(finish()); };
    });
}

HttpResponse HttpResponse::settled() && {
    // A finish may itself return an answer with offThread set, so one round is not always enough.
    HttpResponse r = std::move(*this);
    while (r.offThread) r = r.offThread()();
    return r;
}

QByteArray HttpResponse::reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive) const {
    QByteArray out;
    out.reserve(body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    // Written even for an empty body, so a peer on a kept connection can tell where this answer
    // ends.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "Cache-Control: no-store\r\n";
    for (const auto& h : headers) out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace sandbox
