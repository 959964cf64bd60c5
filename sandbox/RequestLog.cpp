/*
 * Builds log entries as variant maps and keeps the latest ones in memory. An entry starts in
 * entryFor(), takes the response through recordAnswer() and gets its sequence number in append(),
 * after which entries() can find it. Secrets are masked while the entry is built, so append()
 * stores what it is given without looking at it again.
 */
#include "RequestLog.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QUrlQuery>

#include <QStringDecoder>

namespace sandbox {

namespace {

// Text when the bytes are UTF-8, else Base64 under another key.
void putBytes(QVariantMap& m, const QString& key, const QByteArray& bytes) {
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after it. Stateless makes an unfinished sequence at the end an error, so text cut by a
    // limit in the middle of a character is stored as Base64.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        m.insert(key, text);
    else
        m.insert(key + QStringLiteral("Base64"), QString::fromLatin1(bytes.toBase64()));
}

constexpr qsizetype kMaxLoggedBody = 256 * 1024;
constexpr qsizetype kMaxLoggedAnswer = 64 * 1024;

const QString kHidden = QStringLiteral("***");

// A JSON body or answer with its secrets hidden, under `key`; other bytes
// as they are.
void putRedactedBytes(QVariantMap& m, const QString& key, const QByteArray& bytes, qsizetype limit) {
    // Parses the whole body before cutting it, since a shortened JSON text would no longer parse
    // and its secrets would go unnoticed. Without a secret the original bytes are logged, keeping
    // their spacing and key order.
    if (const auto value = kit::json::parse(bytes)) {
        bool changed = false;
        const QVariant clean = RequestLog::redacted(*value, &changed);
        if (changed) {
            putBytes(m, key, kit::json::serialize(clean).left(limit));
            m.insert(key + QStringLiteral("Redacted"), true);
            return;
        }
    }
    putBytes(m, key, bytes.left(limit));
}

} // namespace

bool RequestLog::isSecretName(const QString& name) {
    static const QStringList names{QStringLiteral("authentication"), QStringLiteral("token"),
                                   QStringLiteral("deviceToken"),    QStringLiteral("sign"),
                                   QStringLiteral("password"),       QStringLiteral("oldPwd"),
                                   QStringLiteral("newPwd"),         QStringLiteral("checkCode")};
    // Compares whole names: "Token" matches, "tokenId" does not.
    return names.contains(name, Qt::CaseInsensitive);
}

QVariant RequestLog::redacted(const QVariant& value, bool* changed) {
    if (kit::isMap(value)) {
        QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            // A secret name hides its whole value, even an object or a list. Null stays visible
            // and leaves `changed` alone, so {"token":null} is logged as received, while
            // {"a":[{"Sign":"x"}]} becomes {"a":[{"Sign":"***"}]}. `changed` is never set to false
            // here; the caller must do that first.
            if (isSecretName(it.key()) && !kit::isNull(it.value())) {
                it.value() = kHidden;
                if (changed) *changed = true;
            } else {
                it.value() = redacted(it.value(), changed);
            }
        }
        return m;
    }
    if (kit::isList(value)) {
        QVariantList list = value.toList();
        for (QVariant& item : list) item = redacted(item, changed);
        return list;
    }
    return value;
}

QVariantMap RequestLog::entryFor(const HttpRequest& request, qint64 timeMs) {
    QVariantMap e;
    e.insert(QStringLiteral("time"), timeMs);
    e.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    e.insert(QStringLiteral("path"), request.path);
    // Items stay encoded until the query is rebuilt, so an escaped "&" inside a value cannot split
    // it. Names are decoded for the check, so "to%6Ben=abc" is hidden as well.
    auto items = request.query.queryItems(QUrl::FullyEncoded);
    for (auto& item : items)
        if (isSecretName(QUrl::fromPercentEncoding(item.first.toUtf8()))) item.second = kHidden;
    QUrlQuery query;
    query.setQueryItems(items);
    e.insert(QStringLiteral("query"), query.query(QUrl::FullyDecoded));
    QVariantMap headers;
    for (const auto& h : request.headers) {
        const QString name = QString::fromLatin1(h.first);
        const QString value = isSecretName(name) ? kHidden : QString::fromUtf8(h.second);
        // A repeated header is joined in arrival order: values 1 and 2 give "1, 2".
        headers.insert(name, headers.contains(name)
                                 ? headers.value(name).toString() + QStringLiteral(", ") + value
                                 : value);
    }
    e.insert(QStringLiteral("headers"), headers);
    putRedactedBytes(e, QStringLiteral("body"), request.body, kMaxLoggedBody);
    if (request.body.size() > kMaxLoggedBody) e.insert(QStringLiteral("bodyTruncated"), true);
    // The size as received: a body of 300000 bytes without secrets is cut to 262144, but bodySize
    // still says 300000.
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
        // A value that no test recognises gets an empty string.
        types.insert(it.key(), t);
    }
    return types;
}

void RequestLog::recordAnswer(QVariantMap& entry, const HttpResponse& response) {
    // A dropped answer has no status or body in the log, but its delay is still noted below.
    if (response.drop) {
        entry.insert(QStringLiteral("dropped"), true);
    } else {
        entry.insert(QStringLiteral("status"), response.status);
        entry.insert(QStringLiteral("contentType"), QString::fromLatin1(response.contentType));
        putRedactedBytes(entry, QStringLiteral("answer"), response.body, kMaxLoggedAnswer);
        if (response.body.size() > kMaxLoggedAnswer) entry.insert(QStringLiteral("answerTruncated"), true);
    }
    if (response.delayMs > 0) entry.insert(QStringLiteral("delayMs"), response.delayMs);
}

void RequestLog::append(QVariantMap entry) {
    // Numbers start at 1 and go on after clear(), so a reader's last seen number stays usable.
    entry.insert(QStringLiteral("seq"), m_nextSeq++);
    m_entries.append(std::move(entry));
    if (m_entries.size() > kCapacity) m_entries.remove(0, m_entries.size() - kCapacity);
}

QVariantList RequestLog::entries(const QString& path, qint64 afterSeq) const {
    QVariantList out;
    for (const auto& e : m_entries) {
        if (!path.isEmpty() && e.value(QStringLiteral("path")).toString() != path) continue;
        // The bound is exclusive: 5 returns entries from 6 on, and the default 0 lets all of them
        // through.
        if (e.value(QStringLiteral("seq")).toLongLong() <= afterSeq) continue;
        out.append(e);
    }
    return out;
}

} // namespace sandbox
