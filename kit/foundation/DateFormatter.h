#pragma once
// Dates to text and back with the platform's pattern letters.
//
// Pattern letters (runs of one letter form a field; other characters are
// literal; 'text' is literal text, '' a single quote, also inside quotes):
//   y      year: "y" as is, "yy" last two digits (parsing: the century that
//          puts the year within 80 years before and 20 after now), "yyyy"
//          zero-padded to 4
//   M, L   month: M/MM number (MM zero-padded), MMM short name, MMMM full
//          name, MMMMM narrow; L the same, stand-alone
//   d      day of month (dd zero-padded)
//   H, k   hour 0-23, 1-24          h, K   hour 1-12, 0-11 (with "a")
//   m, s   minute, second           S...   fraction of a second, as many
//                                          digits as letters
//   a      AM/PM marker of the locale ("上午"/"下午" in zh_CN)
//   E      weekday: E..EEE short ("周一"), EEEE full ("星期一"), EEEEE narrow
//   e, c   weekday counted from the locale's first day of the week (1..7):
//          e/c number (ee zero-padded), eee/ccc short, eeee/cccc full,
//          eeeee/ccccc narrow; c the stand-alone forms
//   Z      zone offset "+0800" (parsing also takes "Z" and "GMT")
// Other letters are taken as literal text.
//
// Parsing is strict: the whole text must follow the pattern; padded fields
// take exactly their width of digits, unpadded ones one or two (the year one
// to four; a single digit when another number field follows directly); field values must name a real date and time. A failed parse
// gives an invalid QDateTime. Fields missing from the pattern take
// 1970-01-01 00:00:00. Weekday names are read and not checked.
//
// The time zone and locale are those set on the formatter, else (and
// followed as they change) kit::currentTimeZone() and
// kit::currentLocaleName(). A formatter is not meant for several threads at
// once.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kit {

class DateFormatter {
public:
    DateFormatter() = default;
    explicit DateFormatter(const QString& pattern, const QTimeZone& zone = {}, const QString& localeName = {});

    QString dateFormat() const { return m_pattern; }
    void setDateFormat(const QString& pattern) { m_pattern = pattern; }

    // An invalid zone follows kit::currentTimeZone().
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }
    QTimeZone timeZone() const;
    // An empty name follows kit::currentLocaleName().
    void setLocaleName(const QString& name) { m_localeName = name; }
    QString localeName() const;

    // Empty (null) text for an invalid date.
    QString stringFromDate(const QDateTime& date) const;
    QDateTime dateFromString(const QString& text) const;

    // One-off helpers with the current zone and locale.
    static QString format(const QDateTime& date, const QString& pattern);
    static QDateTime parse(const QString& text, const QString& pattern);

private:
    QString m_pattern;
    QTimeZone m_zone;
    QString m_localeName;
};

} // namespace kit
