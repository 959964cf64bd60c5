/*
 * Converts between epoch-millisecond stamps, dates and text, working in whole seconds and in the
 * zone from kit::currentTimeZone().
 */
#include "NBDateUtils.h"

#include "kit/foundation/Clock.h"

QDateTime NBDateUtils::dateFromNBTimestamp(quint64 milliseconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(milliseconds / 1000), kit::currentTimeZone());
}

quint64 NBDateUtils::timestampFromDate(const QDateTime& date) {
    return quint64(date.toSecsSinceEpoch()) * 1000u;
}

QString NBDateUtils::stringFromDate(const QDateTime& date, const QString& format) {
    return date.toTimeZone(kit::currentTimeZone()).toString(format);
}

QDateTime NBDateUtils::dateFromString(const QString& text, const QString& format) {
    QDateTime date = QDateTime::fromString(text, format);
    if (!date.isValid()) return date;
    // Keeps the parsed clock reading and only assigns the zone, so 09:00 stays 09:00; a conversion
    // would shift it.
    date.setTimeZone(kit::currentTimeZone());
    return date;
}
