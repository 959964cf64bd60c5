#pragma once
// Small tests and formats of texts taken from replies and typed by users.

#include <QString>
#include <QVariant>

namespace util {

class StrUtils {
public:
    // Absent, the null value, or a text of length 0. A number is not empty.
    static bool isEmpty(const QVariant& value);
    static bool isEmpty(const QString& text) { return text.isEmpty(); }
    static QString NilToEmptyString(const QString& text);

    // Metres as text: "850米", or "1.9千米" (first decimal truncated) from
    // 1000 on; empty for a null or empty text.
    static QString distance(const QString& metres);
    // "yyyy-MM-dd" to "yyyy年MM月dd日". Null and empty come back unchanged;
    // a text that is no such date gives null.
    static QString timeParse(const QString& date);
    // "yyyy-MM-dd" to "yyyy年MM月dd日.周六" / "MM/dd.周六", same rules.
    static QString timeNumToStr(const QString& date);
    static QString timeNumToBubbleStr(const QString& date);
    // Hundredths of a yuan (text or number) to yuan with one decimal; null
    // when the amount's integer value is 0.
    static QString priceParse(const QVariant& amount);
    // The date of a "date time" text (up to the first space); "" for null.
    static QString commentTime(const QString& dateTime);

    static int getAgeFromId(const QString& card);
    static int getGenderFromId(const QString& card);

    static bool checkPwd(const QString& password);
    static bool checkMobileNumber(const QString& text);
    static bool checkIdentity(const QString& card);
    static bool checkEmail(const QString& text);
    // Removes every "<...>" tag.
    static QString filterHTML(const QString& html);

    // "周日" ... "周六" by the stand-alone weekday number of the locale.
    static QString weekdayName(int index);
};

} // namespace util
