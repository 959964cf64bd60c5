/*
 * Checks resident card numbers and reads birth date, age and sex from them, and also tests phone,
 * password and name input. A card check brings 15 characters to the 18-character form, then tests
 * region, birth date and check character in that order, stopping at the first failure. The readers
 * cut fixed positions and test only the length, so a caller who needs a meaningful answer
 * validates the card first. Dates are compared with today in the user's current time zone.
 */
#include "StringUtils.h"

#include "StringValidate.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Value.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace util {

namespace {

// Accepted values for the first two characters of a card number.
const QSet<QString>& regionCodes() {
    static const QSet<QString> codes = {
        "11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
        "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
        "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};
    return codes;
}

// Each of the first 17 digits is multiplied by the weight at its position. The sum modulo 11 is an
// index into kCheckCharacters, whose 11 characters cover each remainder: a sum of 167 leaves 2 and
// selects X.
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
const QString kCheckCharacters = QStringLiteral("10X98765432");

// A character that is no decimal digit counts as 0.
int digitValue(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// QChar::isDigit would also accept digits of other scripts, which digitsValue could not convert.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allAsciiDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// Needs ASCII digits and a short text, since neither other characters nor int overflow is checked
// here; CheckDate ensures both before calling.
int digitsValue(QStringView digits) {
    int v = 0;
    for (QChar c : digits) v = v * 10 + (c.unicode() - '0');
    return v;
}

} // namespace

QString StringUtils::getDeviceName() {
    return deviceNameForMachine(kit::Device::machine());
}

QString StringUtils::deviceNameForMachine(const QString& machine) {
    static const QHash<QString, QString> names = {
        {"iPhone1,1", "iPhone 2G (A1203)"},
        {"iPhone1,2", "iPhone 3G (A1241/A1324)"},
        {"iPhone2,1", "iPhone 3GS (A1303/A1325)"},
        {"iPhone3,1", "iPhone 4 (A1332)"},
        {"iPhone3,2", "iPhone 4 (A1332)"},
        {"iPhone3,3", "iPhone 4 (A1349)"},
        {"iPhone4,1", "iPhone 4S (A1387/A1431)"},
        {"iPhone5,1", "iPhone 5 (A1428)"},
        {"iPhone5,2", "iPhone 5 (A1429/A1442)"},
        {"iPhone5,3", "iPhone 5c (A1456/A1532)"},
        {"iPhone5,4", "iPhone 5c (A1507/A1516/A1526/A1529)"},
        {"iPhone6,1", "iPhone 5s (A1453/A1533)"},
        {"iPhone6,2", "iPhone 5s (A1457/A1518/A1528/A1530)"},
        {"iPhone7,1", "iPhone 6 Plus (A1522/A1524)"},
        {"iPhone7,2", "iPhone 6 (A1549/A1586)"},
    };
    return names.value(machine, machine);
}

bool StringUtils::isValidateIDCard(const QString& card) { return CheckIDCard(card); }

bool StringUtils::CheckIDCard(const QString& card) {
    // The short form has no check character. Conversion computes one with the same function that
    // VarifyCode compares against, so that comparison holds and the digits, region and date decide
    // the answer.
    if (card.size() == 15) return allAsciiDigits(card) && CheckIDCard18(convertCard15To18(card));
    if (card.size() == 18) return CheckIDCard18(card);
    return false;
}

bool StringUtils::CheckIDCard18(const QString& card) {
    if (card.size() != 18) return false;
    if (!regionCodes().contains(card.left(2))) return false;
    // Year, month and day sit at positions 6 to 9, 10 to 11 and 12 to 13, counted from 0.
    if (!CheckDate(card.mid(6, 4), card.mid(10, 2), card.mid(12, 2))) return false;
    return VarifyCode(card);
}

QChar StringUtils::checkCharacter(const QString& first17) {
    int sum = 0;
    for (int i = 0; i < 17 && i < first17.size(); ++i) sum += digitValue(first17.at(i)) * kWeights[i];
    return kCheckCharacters.at(sum % 11);
}

QString StringUtils::convertCard15To18(const QString& card) {
    if (card.size() != 15) return QString("");
    // The short form has a two-digit year after the six leading characters; putting "19" before it
    // gives 6 + 2 + 9 = 17 characters, ready for the check character.
    const QString first17 = card.left(6) + QStringLiteral("19") + card.mid(6);
    return first17 + checkCharacter(first17);
}

// A birth date: digits only, a real calendar day from year 1 on, and not
// after today where the user is.
bool StringUtils::CheckDate(const QString& year, const QString& month, const QString& day) {
    if (!allAsciiDigits(year) || !allAsciiDigits(month) || !allAsciiDigits(day)) return false;
    // These limits keep digitsValue within int. Shorter parts pass, so "5" is a valid month.
    if (year.size() > 4 || month.size() > 2 || day.size() > 2) return false;
    const int y = digitsValue(year);
    // QDate checks month lengths and leap years: 29 February is accepted in 2024 and refused in
    // 2023.
    if (y < 1 || !QDate::isValid(y, digitsValue(month), digitsValue(day))) return false;
    // Around midnight the date differs between zones, so the current instant is moved to the
    // user's zone before its day is taken.
    const QDate today = kit::currentDateTime().toTimeZone(kit::currentTimeZone()).date();
    return QDate(y, digitsValue(month), digitsValue(day)) <= today;
}

// The first 17 characters must be ASCII digits and the last a digit or X/x.
bool StringUtils::VarifyCode(const QString& card) {
    if (card.size() != 18 || !allAsciiDigits(QStringView(card).left(17))) return false;
    const QChar last = card.at(17);
    if (!isAsciiDigit(last) && last != QLatin1Char('X') && last != QLatin1Char('x')) return false;
    // A lower-case x is raised to match the X in the table; digits are unchanged by this.
    return checkCharacter(card.left(17)) == last.toUpper();
}

QString StringUtils::getBirthdayFromId(const QString& card) {
    if (card.size() == 15) return QStringLiteral("19") + card.mid(6, 6);
    if (card.size() == 18) return card.mid(6, 8);
    return QString();
}

int StringUtils::birthYear(const QString& card) {
    if (card.size() == 15) return kit::intValue(QStringLiteral("19") + card.mid(6, 2));
    return kit::intValue(card.mid(6, 4));
}

int StringUtils::getAgeFromId(const QString& card) {
    if (card.size() != 15 && card.size() != 18) return 0;
    const int currentYear = kit::currentDateTime().toTimeZone(kit::currentTimeZone()).date().year();
    // Month and day play no part: someone born in December 2000 counts as 24 from the first day of
    // 2024.
    return currentYear - birthYear(card);
}

int StringUtils::getGenderFromId(const QString& card) {
    QChar sexDigit;
    // The short form ends with the sex digit; in the long form the check character follows it, so
    // it is the last but one. A non-digit there counts as 0 and gives 2.
    if (card.size() == 15) sexDigit = card.at(14);
    else if (card.size() == 18) sexDigit = card.at(16);
    else return 0;
    return digitValue(sexDigit) % 2 == 1 ? 1 : 2;
}

bool StringUtils::isValidateMobile(const QString& mobile) {
    if (mobile.isNull() || mobile.size() != 11) return false;
    return StringValidate::regexMatch(mobile, QStringLiteral("^\\d+$"));
}

bool StringUtils::isValidatePassword(const QString& password) {
    if (password.isNull()) return false;
    return StringValidate::regexMatch(password, QStringLiteral("[A-Z,a-z,0-9]{6,16}"));
}

bool StringUtils::isChineseCharacter(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < 0x4E00 || c.unicode() > 0x9FA6) return false;
    return true;
}

QString StringUtils::phoneNumberFormater(const QString& number, const QString& mask) {
    if (number.isNull()) return QString("");
    if (number.size() < 11) return number;
    // "12345678901" with mask "*" gives "123****8901". Characters after the eleventh are dropped,
    // and a mask of several characters is repeated whole four times.
    return number.left(3) + mask.repeated(4) + number.mid(7, 4);
}

} // namespace util
