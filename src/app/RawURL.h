#pragma once
// The parts of a URL read from its text as it came: scheme and host keep
// their case (the payment kits return with a mixed-case scheme), path
// components are percent-decoded.

#include <QString>
#include <QStringList>

namespace app {

class RawURL {
public:
    explicit RawURL(const QString& text);

    QString text() const { return m_text; }
    QString scheme() const { return m_scheme; }
    QString host() const { return m_host; }
    // The path as written, "" when there is none.
    QString path() const { return m_path; }
    // "/" first when the path begins with it, then each non-empty segment,
    // percent-decoded as UTF-8.
    QStringList pathComponents() const;
    // The query as written (after "?", before "#").
    QString query() const { return m_query; }

    static QString percentDecoded(const QString& text);

private:
    QString m_text;
    QString m_scheme;
    QString m_host;
    QString m_path;
    QString m_query;
};

} // namespace app
