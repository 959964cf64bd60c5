#pragma once
// An answer to one HTTP request, and how to send it: at once, after a
// delay, or not at all (the connection is dropped instead); or worked out
// off the thread that answers requests (offThread), so a long piece of work
// holds up no other request.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace sandbox {

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;   // beside the standard ones
    QByteArray body;
    int delayMs = 0;        // wait this long before answering
    bool drop = false;      // close the connection without an answer
    bool closeAfter = false;
    // Set: the answer is still to be worked out. The server runs offThread on
    // a worker thread (it must touch nothing the request thread owns), then
    // what it returns on its own thread, which gives the answer.
    using Finish = std::function<HttpResponse()>;
    std::function<Finish()> offThread;

    // `step` applied to the answer: now, or after the work off the thread.
    HttpResponse then(std::function<HttpResponse(HttpResponse)> step) &&;
    // The answer with any work off the thread done here, on this thread
    // (callers without a server: in-process tests).
    HttpResponse settled() &&;

    static HttpResponse json(const QVariant& value, int status = 200);
    // {"error": message} with the status, for control and service paths.
    static HttpResponse error(int status, const QString& message);
    static HttpResponse bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static HttpResponse later(std::function<Finish()> work);

    QByteArray serialize(bool keepAlive) const;
    static QByteArray reasonPhrase(int status);
};

} // namespace sandbox
