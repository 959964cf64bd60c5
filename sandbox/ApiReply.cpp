/*
 * Builds the replies that handlers give and turns each into the JSON value to send. The factories
 * store only what they were given, and body() fills in the missing envelope keys on sending, so
 * error() needs no flag and flagged() no code.
 */
#include "ApiReply.h"

namespace sandbox {

ApiReply ApiReply::ok(const QVariantMap& data) { return ApiReply{data, false, {}}; }

ApiReply ApiReply::error(const QString& code, const QString& message) {
    QVariantMap m{{QStringLiteral("code"), code}};
    if (!message.isEmpty()) m.insert(QStringLiteral("message"), message);
    return ApiReply{m, false, {}};
}

ApiReply ApiReply::flagged(const QString& flag, const QString& message) {
    QVariantMap m{{QStringLiteral("flag"), flag}};
    if (!message.isEmpty()) m.insert(QStringLiteral("message"), message);
    return ApiReply{m, false, {}};
}

ApiReply ApiReply::rawJson(const QVariant& value) { return ApiReply{value, true, {}}; }

ApiReply ApiReply::later(std::function<Finish()> work) { return ApiReply{{}, false, std::move(work)}; }

QVariant ApiReply::body() const {
    if (raw) return value;
    QVariantMap m = value.toMap();
    // Added only when absent: error("-2") keeps its code and gains flag "0".
    if (!m.contains(QStringLiteral("code"))) m.insert(QStringLiteral("code"), QStringLiteral("0"));
    if (!m.contains(QStringLiteral("flag"))) m.insert(QStringLiteral("flag"), QStringLiteral("0"));
    return m;
}

} // namespace sandbox
