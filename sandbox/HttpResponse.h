#pragma once
// An answer to one HTTP request, and how to send it: at once, after a
// delay, or not at all (the connection is dropped instead).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace sandbox {

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;   // beside the standard ones
    QByteArray body;
    int delayMs = 0;        // wait this long before answering
    bool drop = false;      // close the connection without an answer
    bool closeAfter = false;

    static HttpResponse json(const QVariant& value, int status = 200);
    // {"error": message} with the status, for control and service paths.
    static HttpResponse error(int status, const QString& message);
    static HttpResponse bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);

    QByteArray serialize(bool keepAlive) const;
    static QByteArray reasonPhrase(int status);
};

} // namespace sandbox
