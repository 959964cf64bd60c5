#pragma once
// Checks and readings of what users type: resident ID-card numbers (15 or 18
// characters), mobile numbers, passwords and Chinese names; the birthday, age
// and sex an ID-card number carries; the device's model name. Texts are
// measured in UTF-16 code units. Nothing here fails: bad input answers NO,
// a null text, 0 or the empty text.

#include <QString>

namespace util {

class StringUtils {
public:
    // Model name of the device's hardware identifier; unknown ones come back
    // as the identifier itself.
    static QString getDeviceName();
    static QString deviceNameForMachine(const QString& machine);

    static bool isValidateIDCard(const QString& card);
    // 15 characters: converted to 18 first; 18: checked as is; else NO.
    static bool CheckIDCard(const QString& card);
    // Region code, birth date and check character of an 18-character number.
    static bool CheckIDCard18(const QString& card);
    // The 18-character form of a 15-character number; empty for other lengths.
    static QString convertCard15To18(const QString& card);
    // ASCII digits forming a real date from year 1 on, not after today.
    static bool CheckDate(const QString& year, const QString& month, const QString& day);
    // The first 17 are ASCII digits and the check character (18th, a digit or
    // X/x) matches them.
    static bool VarifyCode(const QString& card);

    // "yyyyMMdd"; null for null, empty or another length than 15 or 18.
    static QString getBirthdayFromId(const QString& card);
    // Current year minus birth year; 0 for another length than 15 or 18.
    static int getAgeFromId(const QString& card);
    // 1 male (odd sex digit), 2 female (even); 0 for another length.
    static int getGenderFromId(const QString& card);

    // Exactly 11 decimal digits; no prefix rule.
    static bool isValidateMobile(const QString& mobile);
    static bool isValidatePassword(const QString& password);
    // Not empty, and every code unit in U+4E00..U+9FA6.
    static bool isChineseCharacter(const QString& text);

    // A mobile number for a tip: its first three characters, four mask
    // characters, then the four characters from the eighth on. A number too
    // short for that is given back unmasked; a null number gives "".
    static QString phoneNumberFormater(const QString& number, const QString& mask);

private:
    static QChar checkCharacter(const QString& first17);
    static int birthYear(const QString& card);
};

} // namespace util
