#pragma once
// Every request the sandbox answered, kept in memory for tests to read
// through the control port: path, headers, raw body, sign verdict, answer.
// Secrets are replaced by "***" before an entry is made: the token and sign
// headers, and under the names in isSecretName() the values in the query,
// a JSON body and a JSON answer (such a body or answer is then logged
// re-serialised, with "bodyRedacted" / "answerRedacted" set). Nothing of a
// request is written to the process's output.

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace sandbox {

class RequestLog {
public:
    static constexpr int kCapacity = 2000;

    // A new entry for a request; fill it in and hand it to append().
    static QVariantMap entryFor(const HttpRequest& request, qint64 timeMs);
    // The JSON type of each top-level key of a JSON object body.
    static QVariantMap typesOf(const QVariantMap& object);
    static void recordAnswer(QVariantMap& entry, const HttpResponse& response);
    // Tokens, passwords and their digests, SMS codes, the sign (any case).
    static bool isSecretName(const QString& name);
    // The value with every secret-named member, at any depth, as "***".
    static QVariant redacted(const QVariant& value, bool* changed = nullptr);

    void append(QVariantMap entry);
    // Entries in arrival order; path filter and sequence lower bound optional.
    QVariantList entries(const QString& path = {}, qint64 afterSeq = 0) const;
    void clear() { m_entries.clear(); }
    qint64 lastSeq() const { return m_nextSeq - 1; }

private:
    QList<QVariantMap> m_entries;
    qint64 m_nextSeq = 1;
};

} // namespace sandbox
