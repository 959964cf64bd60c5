/*
 * Turns reply values into display text and tests typed input. The date formats share one path: the
 * text is parsed as a day, rejected with a null text if that fails, then written out, in two of
 * them with a weekday name looked up by index. Identity-card questions are passed on to
 * StringUtils and pattern checks to StringValidate, so their rules live there. Null and empty
 * texts are told apart in several results, so callers should not swap one for the other.
 */
#include "StrUtils.h"

#include "StringUtils.h"
#include "StringValidate.h"

#include "kit/foundation/Value.h"

#include <QDate>

namespace util {

namespace {

// Parsing needs the two-digit month and day: "2024-02-05" is read, "2024-2-5" is not.
const QString kDateIn = QStringLiteral("yyyy-MM-dd");

QDate parseDay(const QString& text) {
    return QDate::fromString(text, kDateIn);
}

// Gregorian weekday counted from Sunday (0) to Saturday (6).
int weekdayIndex(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to 0 and keeps the others,
    // matching the order of the names in weekdayName.
    return date.dayOfWeek() % 7;
}

} // namespace

bool StrUtils::isEmpty(const QVariant& value) {
    // These tests come before the text test, so absent and null values never reach toString.
    if (kit::isAbsent(value) || kit::isNull(value)) return true;
    if (kit::isText(value)) return value.toString().isEmpty();
    return false;
}

QString StrUtils::NilToEmptyString(const QString& text) {
    // QString("") is empty but not null, which is what separates the result from the input here.
    return text.isNull() ? QString("") : text;
}

QString StrUtils::distance(const QString& metres) {
    if (metres.isEmpty()) return QString("");
    const double x = kit::doubleValue(metres);
    // Below 1000 the text is kept as written, decimals included: "999.5" gives "999.5米".
    if (x < 1000) return metres + QStringLiteral("米");
    const qint64 d = static_cast<qint64>(x);
    // Integer division truncates instead of rounding: 1950 gives 1 and 19 % 10 = 9, so "1.9千米",
    // and 12345 gives "12.3千米".
    return QStringLiteral("%1.%2千米").arg(d / 1000).arg((d / 100) % 10);
}

QString StrUtils::timeParse(const QString& date) {
    if (date.isEmpty()) return date;
    const QDate day = parseDay(date);
    if (!day.isValid()) return QString();
    return day.toString(QStringLiteral("yyyy'年'MM'月'dd'日'"));
}

QString StrUtils::timeNumToStr(const QString& date) {
    if (date.isEmpty()) return date;
    const QDate day = parseDay(date);
    if (!day.isValid()) return QString();
    return QStringLiteral("%1.%2").arg(day.toString(QStringLiteral("yyyy'年'MM'月'dd'日'")),
                                       weekdayName(weekdayIndex(day)));
}

QString StrUtils::timeNumToBubbleStr(const QString& date) {
    if (date.isEmpty()) return date;
    const QDate day = parseDay(date);
    if (!day.isValid()) return QString();
    return QStringLiteral("%1.%2").arg(day.toString(QStringLiteral("MM'/'dd")),
                                       weekdayName(weekdayIndex(day)));
}

QString StrUtils::priceParse(const QVariant& amount) {
    if (kit::longLongValue(amount) == 0) return QString();
    // Unlike the distance above, the decimal is rounded: 1234 gives "12.3" and 1299 gives "13.0".
    return QString::asprintf("%.1f", kit::doubleValue(amount) / 100.0);
}

QString StrUtils::commentTime(const QString& dateTime) {
    if (dateTime.isNull()) return QString("");
    const int space = dateTime.indexOf(QLatin1Char(' '));
    // A text with no space is taken to be a date already and comes back whole.
    return space < 0 ? dateTime : dateTime.left(space);
}

int StrUtils::getAgeFromId(const QString& card) { return StringUtils::getAgeFromId(card); }

int StrUtils::getGenderFromId(const QString& card) { return StringUtils::getGenderFromId(card); }

bool StrUtils::checkPwd(const QString& password) {
    // Only the length counts, 6 to 16 code units; which characters are used is not looked at.
    return !password.isNull() && password.size() >= 6 && password.size() <= 16;
}

bool StrUtils::checkMobileNumber(const QString& text) {
    if (text.isNull()) return false;
    return StringValidate::regexMatch(text, QStringLiteral("^\\d+$"));
}

bool StrUtils::checkIdentity(const QString& card) { return StringUtils::isValidateIDCard(card); }

bool StrUtils::checkEmail(const QString& text) {
    if (text.isNull()) return false;
    return StringValidate::regexMatch(
        text, QStringLiteral("\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*"));
}

QString StrUtils::filterHTML(const QString& html) {
    if (html.isEmpty()) return html;
    // Each "<...>" met while walking the original text is removed wherever
    // it occurs in the result.
    QString result = html;
    int pos = 0;
    // The walk reads the original text, so removals from the result never shift its positions. In
    // "a<br>b<br>c" the first step already takes out both tags and the second finds nothing left
    // to remove.
    while (pos < html.size()) {
        const int open = html.indexOf(QLatin1Char('<'), pos);
        if (open < 0) break;
        const int close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0) break;   // an unclosed "<" removes nothing
        result.remove(html.mid(open, close - open + 1));
        // The closing bracket lies after the opening one, so the position moves forward each round
        // and the loop ends.
        pos = close;
    }
    return result;
}

QString StrUtils::weekdayName(int index) {
    static const QStringList names = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return (index >= 0 && index < names.size()) ? names.at(index) : QString();
}

} // namespace util
