#include "RawURL.h"

#include <QByteArray>
#include <QRegularExpression>

namespace app {

RawURL::RawURL(const QString& text) : m_text(text) {
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    QString rest = text;
    if (auto m = schemeRe.match(text); m.hasMatch()) {
        m_scheme = m.captured(1);
        rest = text.mid(m.capturedLength());
    }
    // The fragment goes before the query is sought, so a "?" inside it is not taken for the
    // query's start.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) rest.truncate(hash);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        m_query = rest.mid(question + 1);
        rest.truncate(question);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        QString authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QString();
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) authority = authority.mid(at + 1);
        if (!authority.startsWith(QLatin1Char('['))) {
            const qsizetype colon = authority.indexOf(QLatin1Char(':'));
            if (colon >= 0) authority.truncate(colon);
        }
        m_host = authority;
    }
    m_path = rest;
}

QString RawURL::percentDecoded(const QString& text) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QStringList RawURL::pathComponents() const {
    QStringList out;
    if (m_path.isEmpty()) return out;
    if (m_path.startsWith(QLatin1Char('/'))) out << QStringLiteral("/");
    // Splitting comes before decoding, so "%2F" stays inside its segment: "/a//b%2Fc" gives "/",
    // "a", "b/c".
    for (const QString& segment : m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) out << percentDecoded(segment);
    return out;
}

} // namespace app
