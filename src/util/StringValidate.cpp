#include "StringValidate.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

namespace util {

namespace {

// Compiled whole-text patterns; the application matches the same few
// patterns over and over.
QRegularExpression wholeTextExpression(const QString& pattern) {
    static QMutex mutex;
    static QHash<QString, QRegularExpression> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(pattern);
    if (it != cache.end()) return *it;
    QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                          QRegularExpression::UseUnicodePropertiesOption);
    if (cache.size() > 256) cache.clear();
    cache.insert(pattern, re);
    return re;
}

} // namespace

bool StringValidate::regexMatch(const QString& text, const QString& pattern) {
    if (text.isNull() || pattern.isNull()) return false;
    const QRegularExpression re = wholeTextExpression(pattern);
    if (!re.isValid()) return false;
    return re.match(text).hasMatch();
}

bool StringValidate::IsContantTheString(const QString& text, const QString& other) {
    if (text.isNull() || other.isNull()) return false;
    return text.contains(other, Qt::CaseSensitive);
}

QDateTime StringValidate::dateValue(const QString& text) {
    // Date and time are read apart so no local-time rule (a daylight-saving
    // gap) touches a GMT stamp.
    const int space = text.indexOf(QLatin1Char(' '));
    if (space < 0) return QDateTime();
    const QDate date = QDate::fromString(text.left(space), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(space + 1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace util
