/*
 * Turns dates into text and text back into dates by a pattern such as "yyyy-MM-dd HH:mm". Both
 * directions first cut the pattern into the same list of tokens, literal text or a run of one
 * letter, and then walk it in order. Formatting appends one piece of output for each token.
 * Parsing moves a cursor through the text token by token, collects the fields in local variables,
 * and builds the date only once the whole text has matched. No result is kept between calls; zone
 * and locale are looked up afresh on each one. Anything that cannot be formatted or parsed gives
 * an empty string or an invalid date.
 */
#include "DateFormatter.h"

#include "Clock.h"

#include <QList>
#include <QLocale>
#include <QStringList>

namespace kit {

namespace {

// Either literal text, held in `text`, or a field, held as its letter and how often it is
// repeated: "MM" is letter M, count 2. The half not in use keeps its empty value.
struct Token {
    bool literal = true;
    QChar letter;
    int count = 0;
    QString text;
};

// Characters outside this set count as literal text, so the T in "yyyy-MM-ddTHH" needs no quotes.
// A letter added here needs a case in both stringFromDate and dateFromString, or it is written and
// matched as itself; if it reads digits, it belongs in isNumericField too.
bool isPatternLetter(QChar c) {
    static const QString letters = QStringLiteral("yMLdHkhKmsSaEecZ");
    return letters.contains(c);
}

// Runs of the same letter become one field and neighbouring literals are joined, so "yyyyMMdd"
// gives three tokens and "d, M" gives field, ", ", field. Each branch moves `i` on, which is what
// ends the loop.
QList<Token> tokenize(const QString& pattern) {
    QList<Token> tokens;
    auto appendLiteral = [&](const QString& s) {
        if (!tokens.isEmpty() && tokens.last().literal) tokens.last().text += s;
        else tokens.append(Token{true, {}, 0, s});
    };
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = pattern.at(i);
        if (c == u'\'') {
            // A doubled quote is an apostrophe, both here and inside quoted text, so it must be
            // tested before a quote is taken as opening or closing. "h 'o''clock'" ends in the
            // literal " o'clock".
            if (i + 1 < n && pattern.at(i + 1) == u'\'') {
                appendLiteral(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString quoted;
            ++i;
            while (i < n) {
                if (pattern.at(i) == u'\'') {
                    if (i + 1 < n && pattern.at(i + 1) == u'\'') {
                        quoted += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += pattern.at(i++);
            }
            appendLiteral(quoted);
            continue;
        }
        if (isPatternLetter(c)) {
            qsizetype j = i;
            while (j < n && pattern.at(j) == c) ++j;
            tokens.append(Token{false, c, int(j - i), {}});
            i = j;
            continue;
        }
        appendLiteral(QString(c));
        ++i;
    }
    return tokens;
}

// The width is a minimum: longer numbers are not cut, so a single "y" still writes 2024 in full.
QString padded(qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// Up to three letters give the short name, four the long one, five or more the narrow one: for
// English Mondays "Mon", "Monday" and "M".
QLocale::FormatType nameFormat(int count) {
    return count >= 5 ? QLocale::NarrowFormat : count == 4 ? QLocale::LongFormat : QLocale::ShortFormat;
}

// Counts from 1 at the locale's first day of the week, while Qt counts Monday as 1 and Sunday as
// 7. With weeks starting on Sunday, Monday gives (1 - 7 + 7) % 7 + 1 = 2 and Sunday gives 1.
// Adding 7 keeps the remainder from going negative.
int localWeekday(const QDate& date, const QLocale& locale) {
    int first = int(locale.firstDayOfWeek());
    return (date.dayOfWeek() - first + 7) % 7 + 1;
}

// Tells dateFromString whether the next token begins with digits. Months and weekdays do so only
// up to two letters, since longer runs are names.
bool isNumericField(const Token& t) {
    if (t.literal) return false;
    switch (t.letter.unicode()) {
    case 'M': case 'L': case 'e': case 'c': return t.count <= 2;
    case 'y': case 'd': case 'H': case 'k': case 'h': case 'K': case 'm': case 's': case 'S': return true;
    default: return false;
    }
}

// A cursor over the text being parsed. It holds references, so the text and the locale must
// outlive it.
class Parser {
public:
    Parser(const QString& text, const QLocale& locale) : m_text(text), m_locale(locale) {}

    bool atEnd() const { return m_pos == m_text.size(); }

    // Matches case exactly. On a mismatch the cursor stays put, which lets callers try one
    // alternative after another.
    bool literal(const QString& s) {
        if (!QStringView(m_text).mid(m_pos).startsWith(s)) return false;
        m_pos += s.size();
        return true;
    }

    // Exactly `width` digits, or (width 0) between minDigits and maxDigits.
    bool number(int width, int minDigits, int maxDigits, int& out) {
        qsizetype start = m_pos, end = m_pos;
        int limit = width > 0 ? width : maxDigits;
        // isDigit() also accepts digits of other scripts, so the second test limits the field to 0
        // to 9.
        while (end < m_text.size() && end - start < limit && m_text.at(end).isDigit() &&
               m_text.at(end).unicode() < 128)
            ++end;
        qsizetype len = end - start;
        // On failure neither `out` nor the cursor has changed.
        if (width > 0 ? len != width : len < minDigits) return false;
        out = m_text.mid(start, len).toInt();
        m_pos = end;
        return true;
    }

    // The longest of `names` at the position (case-insensitive); its index.
    bool oneOf(const QStringList& names, int& index) {
        int best = -1;
        qsizetype bestLen = 0;
        QStringView rest = QStringView(m_text).mid(m_pos);
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            // Taking the longest match keeps "Mon" from winning over "Monday" and leaving "day"
            // unread. Between names of equal length the first in the list wins. Empty names are
            // skipped, as they would match anywhere.
            if (!name.isEmpty() && name.size() > bestLen && rest.startsWith(name, Qt::CaseInsensitive)) {
                best = i;
                bestLen = name.size();
            }
        }
        if (best < 0) return false;
        index = best;
        m_pos += bestLen;
        return true;
    }

    // Accepts "Z", "GMT" or "UTC", alone or followed by an offset, and a bare offset with or
    // without a colon. "+0530" gives 5 * 3600 + 30 * 60 = 19800 and "-03:30" gives -12600. A
    // failure can leave the cursor part of the way in, so the caller must give up rather than try
    // something else.
    bool zoneOffset(int& seconds) {
        if (literal(QStringLiteral("Z"))) { seconds = 0; return true; }
        if (literal(QStringLiteral("GMT")) || literal(QStringLiteral("UTC"))) {
            seconds = 0;
            // "GMT" with no sign after it is complete as zero; with a sign, the offset is read
            // below.
            if (atEnd() || (m_text.at(m_pos) != u'+' && m_text.at(m_pos) != u'-')) return true;
        }
        if (atEnd()) return false;
        QChar sign = m_text.at(m_pos);
        if (sign != u'+' && sign != u'-') return false;
        ++m_pos;
        int hours = 0, minutes = 0;
        if (!number(2, 0, 0, hours)) return false;
        literal(QStringLiteral(":"));
        if (!number(2, 0, 0, minutes) || hours > 14 || minutes > 59) return false;
        seconds = (hours * 3600 + minutes * 60) * (sign == u'-' ? -1 : 1);
        return true;
    }

private:
    const QString& m_text;
    const QLocale& m_locale;
    qsizetype m_pos = 0;
};

// Names are listed from January, so an index found by oneOf() plus 1 is the month. Some languages
// spell a month differently when it stands alone than within a date, hence the two forms.
QStringList monthNames(const QLocale& locale, QLocale::FormatType type, bool standalone) {
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << (standalone ? locale.standaloneMonthName(m, type) : locale.monthName(m, type));
    return names;
}

QStringList dayNames(const QLocale& locale, QLocale::FormatType type, bool standalone) {
    QStringList names;
    for (int d = 1; d <= 7; ++d) names << (standalone ? locale.standaloneDayName(d, type) : locale.dayName(d, type));
    return names;
}

} // namespace

DateFormatter::DateFormatter(const QString& pattern, const QTimeZone& zone, const QString& localeName)
    : m_pattern(pattern), m_zone(zone), m_localeName(localeName) {}

// The fallback is resolved at each call, so a formatter without a zone of its own follows later
// changes to the process's zone. localeName() does the same for the locale.
QTimeZone DateFormatter::timeZone() const { return m_zone.isValid() ? m_zone : currentTimeZone(); }

QString DateFormatter::localeName() const { return m_localeName.isEmpty() ? currentLocaleName() : m_localeName; }

QString DateFormatter::stringFromDate(const QDateTime& date) const {
    if (!date.isValid()) return {};
    const QLocale locale(localeName());
    // All fields, the offset for Z included, are taken from this converted value, so the day or
    // even the year may differ from those of `date`.
    const QDateTime local = date.toTimeZone(timeZone());
    const QDate d = local.date();
    const QTime t = local.time();
    QString out;
    for (const Token& tok : tokenize(m_pattern)) {
        if (tok.literal) {
            out += tok.text;
            continue;
        }
        const int n = tok.count;
        switch (tok.letter.unicode()) {
        case 'y':
            // Two letters keep the last two digits, 2024 giving "24". The added 100 keeps the
            // remainder positive for negative years.
            out += n == 2 ? padded(((d.year() % 100) + 100) % 100, 2) : padded(d.year(), n);
            break;
        case 'M':
        case 'L':
            if (n <= 2) out += padded(d.month(), n);
            else out += tok.letter == u'L' ? locale.standaloneMonthName(d.month(), nameFormat(n))
                                            : locale.monthName(d.month(), nameFormat(n));
            break;
        case 'd': out += padded(d.day(), n); break;
        case 'H': out += padded(t.hour(), n); break;
        // The four hour letters differ at the edges: midnight is 0 for H, 24 for k, 12 for h and 0
        // for K, and noon is 12 for H, k and h but 0 for K.
        case 'k': out += padded(t.hour() == 0 ? 24 : t.hour(), n); break;
        case 'h': out += padded(t.hour() % 12 == 0 ? 12 : t.hour() % 12, n); break;
        case 'K': out += padded(t.hour() % 12, n); break;
        case 'm': out += padded(t.minute(), n); break;
        case 's': out += padded(t.second(), n); break;
        // Digits after the decimal point, cut rather than rounded: 45 ms is first "045", then "04"
        // for SS and "04500" for SSSSS.
        case 'S': {
            QString fraction = padded(t.msec(), 3);
            out += fraction.leftJustified(n, QLatin1Char('0'), true);
            break;
        }
        case 'a': out += t.hour() < 12 ? locale.amText() : locale.pmText(); break;
        case 'E': out += locale.dayName(d.dayOfWeek(), nameFormat(n)); break;
        case 'e':
        case 'c':
            if (n <= 2) out += padded(localWeekday(d, locale), n);
            else out += tok.letter == u'c' ? locale.standaloneDayName(d.dayOfWeek(), nameFormat(n))
                                            : locale.dayName(d.dayOfWeek(), nameFormat(n));
            break;
        case 'Z': {
            // The sign is taken off first so that hours and minutes divide as positive numbers:
            // -12600 becomes "-0330", or "-03:30" with four or more letters.
            int offset = local.offsetFromUtc();
            QChar sign = offset < 0 ? u'-' : u'+';
            offset = qAbs(offset);
            out += sign + padded(offset / 3600, 2) + (n >= 4 ? QStringLiteral(":") : QString()) +
                   padded(offset % 3600 / 60, 2);
            break;
        }
        default: out += QString(n, tok.letter); break;
        }
    }
    return out;
}

QDateTime DateFormatter::dateFromString(const QString& text) const {
    const QLocale locale(localeName());
    const QList<Token> tokens = tokenize(m_pattern);
    Parser p(text, locale);
    // Fields the pattern lacks keep these values, so "09:30" read with "HH:mm" is 09:30 on 1
    // January 1970.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    // -1 means not read; 0 is a real value for both, the K hour at twelve o'clock and AM.
    int hour12 = -1;
    int pm = -1;
    int zoneSeconds = 0;
    bool haveZone = false;
    bool twoDigitYear = false;

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& tok = tokens.at(i);
        if (tok.literal) {
            if (!p.literal(tok.text)) return {};
            continue;
        }
        const int n = tok.count;
        // An unpadded field right before another number field takes a
        // single digit, so the digits that follow are left to that field.
        const bool abutting = i + 1 < tokens.size() && isNumericField(tokens.at(i + 1));
        // Two or more letters demand exactly that many digits, so "dd" refuses "5", while "d"
        // takes "5" or "15". With "dMM", "504" is read as day 5, month 04.
        auto num = [&](int maxDigits, int& out) {
            if (n >= 2) return p.number(n, 0, 0, out);
            return p.number(abutting ? 1 : 0, 1, maxDigits, out);
        };
        int idx = 0;
        switch (tok.letter.unicode()) {
        case 'y':
            // Only "yy" is moved into a century further down; "24" read with a single "y" is the
            // year 24.
            if (n == 2) {
                if (!p.number(2, 0, 0, year)) return {};
                twoDigitYear = true;
            } else if (!num(4, year)) {
                return {};
            }
            break;
        case 'M':
        case 'L':
            if (n <= 2) {
                if (!num(2, month)) return {};
            } else {
                const bool standalone = tok.letter == u'L';
                // The form the letter asks for is tried first, then the other, so text in either
                // spelling is accepted.
                if (!p.oneOf(monthNames(locale, nameFormat(n), standalone), idx) &&
                    !p.oneOf(monthNames(locale, nameFormat(n), !standalone), idx))
                    return {};
                month = idx + 1;
            }
            break;
        case 'd': if (!num(2, day)) return {}; break;
        case 'H': if (!num(2, hour) || hour > 23) return {}; break;
        case 'k':
            if (!num(2, hour) || hour < 1 || hour > 24) return {};
            if (hour == 24) hour = 0;
            break;
        case 'h':
            if (!num(2, hour12) || hour12 < 1 || hour12 > 12) return {};
            break;
        case 'K':
            if (!num(2, hour12) || hour12 > 11) return {};
            break;
        case 'm': if (!num(2, minute) || minute > 59) return {}; break;
        case 's': if (!num(2, second) || second > 59) return {}; break;
        case 'S': {
            int fraction = 0;
            if (!p.number(n, 0, 0, fraction)) return {};
            // Scale the digits read to milliseconds.
            double scaled = fraction;
            // What the digits are worth depends on how many there are: "5" for S becomes 500 ms,
            // and "123456" for SSSSSS becomes 123 ms, the rest being dropped.
            for (int k = n; k < 3; ++k) scaled *= 10;
            for (int k = 3; k < n; ++k) scaled /= 10;
            msec = int(scaled);
            break;
        }
        case 'a':
            // Morning and afternoon alternate in this list, so an odd index means PM. The English
            // words are accepted in any locale.
            if (!p.oneOf({locale.amText(), locale.pmText(), QStringLiteral("AM"), QStringLiteral("PM")}, idx))
                return {};
            pm = idx % 2;
            break;
        case 'E':
            // The name only has to be a weekday in one of the three lengths; it does not affect
            // the resulting date.
            if (!p.oneOf(dayNames(locale, QLocale::LongFormat, false) + dayNames(locale, QLocale::ShortFormat, false) +
                             dayNames(locale, QLocale::NarrowFormat, false),
                         idx))
                return {};
            break;
        case 'e':
        case 'c':
            if (n <= 2) {
                int w = 0;
                if (!num(1, w) || w < 1 || w > 7) return {};
            } else if (!p.oneOf(dayNames(locale, nameFormat(n), tok.letter == u'c') +
                                    dayNames(locale, nameFormat(n), tok.letter != u'c'),
                                idx)) {
                return {};
            }
            break;
        case 'Z':
            if (!p.zoneOffset(zoneSeconds)) return {};
            haveZone = true;
            break;
        default:
            if (!p.literal(QString(n, tok.letter))) return {};
            break;
        }
    }
    // Text left over after the last token makes the whole parse fail.
    if (!p.atEnd()) return {};

    if (twoDigitYear) {
        // Places the year in the hundred years from 80 before now to 19 after. If now is 2024,
        // "43" becomes 2043, while "44" gives 2044, reaches the limit and becomes 1944.
        const int nowYear = currentDateTime().date().year();
        int candidate = (nowYear / 100) * 100 + year;
        if (candidate >= nowYear + 20) candidate -= 100;
        else if (candidate < nowYear - 80) candidate += 100;
        year = candidate;
    }
    // Combined only after the loop because the AM/PM mark may come before or after the hour. The
    // remainder makes 12 AM hour 0 and 12 PM hour 12. A 12-hour field overrides a 24-hour one;
    // with only the latter, PM lifts hours below 12, so 3 becomes 15 and 15 stays.
    if (hour12 >= 0) {
        hour = hour12 % 12;
        if (pm == 1) hour += 12;
    } else if (pm >= 0 && hour < 12 && pm == 1) {
        hour += 12;
    }
    // The loop does not check months and days against the calendar; month 13 or 31 April is
    // refused here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) return {};
    // An offset read from the text takes precedence over the formatter's zone, and the result then
    // carries that fixed offset.
    const QTimeZone zone = haveZone ? QTimeZone(zoneSeconds) : timeZone();
    QDateTime result(date, time, zone);
    if (!result.isValid()) return {};
    return result;
}

// Builds a formatter for this one call, with the constructor's default zone and locale; parse()
// does the same.
QString DateFormatter::format(const QDateTime& date, const QString& pattern) {
    return DateFormatter(pattern).stringFromDate(date);
}

QDateTime DateFormatter::parse(const QString& text, const QString& pattern) {
    return DateFormatter(pattern).dateFromString(text);
}

} // namespace kit
