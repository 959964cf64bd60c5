#pragma once
// A sandbox on the seeded data that listens on no port: tests hand it
// requests through handleHttps() and read its database directly.

#include "ClientSign.h"

#include "sandbox/HttpResponse.h"
#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <memory>

namespace sandbox::testsupport {

// The started sandbox, or nullptr with the reason in `error`.
inline std::unique_ptr<Sandbox> startInProcess(QString* error) {
    Sandbox::Options options;
    options.certsDir = certsDir();
    options.seedDir = SandboxProcess::seedDir();
    options.listen = false;
    options.timeOfDay = QTime(8, 30);   // today's sessions can be booked whenever tests run
    auto box = std::make_unique<Sandbox>(options);
    if (!box->start(error)) return nullptr;
    return box;
}

// A reply's JSON body as a map (empty when it is not JSON).
inline QVariantMap replyOf(const HttpResponse& response) {
    const auto v = kit::json::parse(response.body);
    return v ? v->toMap() : QVariantMap();
}

// A signed POST of `params` as a JSON body with `token` (empty: signed out),
// answered by `box`.
inline QVariantMap callSigned(Sandbox& box, const QString& path, const QVariantMap& params, const QByteArray& token) {
    const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
    return replyOf(box.handleHttps(signedPost(path, body, token)));
}

// A picture uploaded as the feedback page sends it (a multipart form signed
// over "_" and the token), with `token` (empty: signed out).
inline HttpRequest uploadRequest(const QByteArray& data, const QByteArray& token) {
    const QByteArray body = "--B0uNd\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"20261201090000.png\"\r\n"
                            "Content-Type: image/png\r\n\r\n" + data + "\r\n--B0uNd--\r\n";
    HttpRequest r = signedPost(QStringLiteral("/upload/commonupload"), body, token);
    r.query.setQuery(QStringLiteral("type=8"));
    r.headers.removeIf([](const auto& h) { return h.first == "Content-Type" || h.first == "sign"; });
    r.headers.append({QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=B0uNd")});
    r.headers.append({QByteArray("sign"), clientSign("_" + (token.isEmpty() ? QByteArray("(null)") : token))});
    return r;
}

// Whether a reply says the call went through ("code" and "flag" both "0").
inline bool ok(const QVariantMap& reply) {
    return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0")
           && reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
}
inline QString message(const QVariantMap& reply) { return reply.value(QStringLiteral("message")).toString(); }

} // namespace sandbox::testsupport
