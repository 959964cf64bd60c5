#include "RequestLog.h"

#include "kit/foundation/Value.h"

#include <QStringDecoder>

namespace sandbox {

namespace {

// Text when the bytes are UTF-8, else Base64 under another key.
void putBytes(QVariantMap& m, const QString& key, const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        m.insert(key, text);
    else
        m.insert(key + QStringLiteral("Base64"), QString::fromLatin1(bytes.toBase64()));
}

constexpr qsizetype kMaxLoggedBody = 256 * 1024;
constexpr qsizetype kMaxLoggedAnswer = 64 * 1024;

} // namespace

QVariantMap RequestLog::entryFor(const HttpRequest& request, qint64 timeMs) {
    QVariantMap e;
    e.insert(QStringLiteral("time"), timeMs);
    e.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    e.insert(QStringLiteral("path"), request.path);
    e.insert(QStringLiteral("query"), request.query.query(QUrl::FullyDecoded));
    QVariantMap headers;
    for (const auto& h : request.headers) {
        const QString name = QString::fromLatin1(h.first);
        const QString value = QString::fromUtf8(h.second);
        headers.insert(name, headers.contains(name)
                                 ? headers.value(name).toString() + QStringLiteral(", ") + value
                                 : value);
    }
    e.insert(QStringLiteral("headers"), headers);
    putBytes(e, QStringLiteral("body"), request.body.left(kMaxLoggedBody));
    if (request.body.size() > kMaxLoggedBody) e.insert(QStringLiteral("bodyTruncated"), true);
    e.insert(QStringLiteral("bodySize"), request.body.size());
    return e;
}

QVariantMap RequestLog::typesOf(const QVariantMap& object) {
    QVariantMap types;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant& v = it.value();
        QString t;
        if (kit::isNull(v)) t = QStringLiteral("null");
        else if (kit::isBool(v)) t = QStringLiteral("boolean");
        else if (kit::isNumber(v)) t = QStringLiteral("number");
        else if (kit::isText(v)) t = QStringLiteral("string");
        else if (kit::isMap(v)) t = QStringLiteral("object");
        else if (kit::isList(v)) t = QStringLiteral("array");
        types.insert(it.key(), t);
    }
    return types;
}

void RequestLog::recordAnswer(QVariantMap& entry, const HttpResponse& response) {
    if (response.drop) {
        entry.insert(QStringLiteral("dropped"), true);
    } else {
        entry.insert(QStringLiteral("status"), response.status);
        entry.insert(QStringLiteral("contentType"), QString::fromLatin1(response.contentType));
        putBytes(entry, QStringLiteral("answer"), response.body.left(kMaxLoggedAnswer));
        if (response.body.size() > kMaxLoggedAnswer) entry.insert(QStringLiteral("answerTruncated"), true);
    }
    if (response.delayMs > 0) entry.insert(QStringLiteral("delayMs"), response.delayMs);
}

void RequestLog::append(QVariantMap entry) {
    entry.insert(QStringLiteral("seq"), m_nextSeq++);
    m_entries.append(std::move(entry));
    if (m_entries.size() > kCapacity) m_entries.remove(0, m_entries.size() - kCapacity);
}

QVariantList RequestLog::entries(const QString& path, qint64 afterSeq) const {
    QVariantList out;
    for (const auto& e : m_entries) {
        if (!path.isEmpty() && e.value(QStringLiteral("path")).toString() != path) continue;
        if (e.value(QStringLiteral("seq")).toLongLong() <= afterSeq) continue;
        out.append(e);
    }
    return out;
}

} // namespace sandbox
