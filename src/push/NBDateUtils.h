#pragma once
// Dates of the push library: epoch-millisecond time stamps and formatted
// texts in the device's zone.

#include <QDateTime>
#include <QString>

class NBDateUtils {
public:
    // The date at the whole second (milliseconds / 1000, remainder dropped).
    static QDateTime dateFromNBTimestamp(quint64 milliseconds);
    // Epoch seconds times 1000.
    static quint64 timestampFromDate(const QDateTime& date);
    static QString stringFromDate(const QDateTime& date, const QString& format);
    static QDateTime dateFromString(const QString& text, const QString& format);
};
