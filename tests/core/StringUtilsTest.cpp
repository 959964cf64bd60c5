/*
 * Checks ID card numbers, birthdays, ages, sexes, mobile numbers, passwords, Chinese names, phone
 * masks and device names against tables of inputs and expected answers. The larger tests walk an
 * array of cases and print the failing text, so a new case is one more row. Where StrUtils offers
 * the same function, it is held to the same table as StringUtils. Birth dates and ages depend on
 * today, so those tests pin the wall clock and the time zone first and hand back an empty zone at
 * the end.
 */
#include "util/StrUtils.h"
#include "util/StringUtils.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using util::StringUtils;

namespace {

// One row of an ID card table. The reason is printed when the row fails, which tells apart cards
// that differ by one character.
struct IdCase {
    const char* card;
    bool valid;
    const char* why;
};

} // namespace

TEST(StringUtils, IdCardValidation) {
    // The rows refused for their region, for 29 Feb 1900, for day 00 and for month 13 all carry a
    // correct check character, so only the named fault can refuse them. For the first card, the
    // weighted sum of the first 17 digits is 205, which leaves 7 on division by 11, and that
    // remainder stands for check digit 5. A new refused row needs the same care, or it passes for
    // the wrong reason.
    const IdCase cases[] = {
        {"440304198501011235", true, "region, date and check digit right"},
        {"11010119900307109X", true, "check character X"},
        {"11010119900307109x", true, "lower-case x counts as X"},
        {"440304198501011234", false, "wrong check digit"},
        {"100101198001011230", false, "region 10 is no region"},
        {"110101800229123", true, "15 characters, 29 Feb 1980 (leap year)"},
        {"110101810229123", false, "15 characters, 29 Feb 1981"},
        {"11010120000229123X", true, "29 Feb 2000 (divisible by 400)"},
        {"110101190002291233", false, "29 Feb 1900 (century, no leap year)"},
        {"110101198001001237", false, "day 00"},
        {"11010119801301123X", false, "month 13"},
        {"4403041985010112", false, "16 characters"},
        {"44030419850101123", false, "17 characters"},
        {"", false, "empty"},
    };
    for (const IdCase& c : cases) {
        EXPECT_EQ(StringUtils::isValidateIDCard(QString::fromLatin1(c.card)), c.valid) << c.card << ": " << c.why;
        // Both classes must agree on every row, so a rule changed in one has to be changed in the
        // other.
        EXPECT_EQ(util::StrUtils::checkIdentity(QString::fromLatin1(c.card)), c.valid) << c.card;
    }
    // The table's "" makes an empty but non-null QString; the null one needs this line of its own.
    EXPECT_FALSE(StringUtils::isValidateIDCard(QString()));
}

TEST(StringUtils, IdCardTakesOnlyAsciiDigitsAndARealPastBirthDate) {
    // A birth date is accepted up to today in the current zone. Without the pinned zone and clock,
    // the rows for yesterday, today and tomorrow would change their answers with the day of the
    // run.
    kit::setCurrentTimeZone(QTimeZone("Asia/Shanghai"));
    // 31 Dec 2025 20:00 GMT is already New Year's Day 2026 in Beijing.
    kit::setWallClockBase(QDateTime(QDate(2025, 12, 31), QTime(20, 0), QTimeZone::utc()));
    // Each card below carries the check character its first 17 would give if
    // a character that is no digit counted as 0, and a date read leniently.
    const IdCase cases[] = {
        {"110101198001011232", true, "the plain card the others are bent from"},
        {"1101011980010112A8", false, "a letter among the first 17"},
        {"1101011980+1011232", false, "a sign in the month"},
        {"1101011980 1011232", false, "a blank in the month"},
        {"110101000001011236", false, "year 0000"},
        {"110101209901011239", false, "born in 2099"},
        {"110101202601021230", false, "born tomorrow (Beijing time)"},
        {"110101202601011235", true, "born today (Beijing time)"},
        {"110101202512311236", true, "born yesterday"},
        {"11010180010112A", false, "15 characters with a letter"},
        {"11010180+101123", false, "15 characters with a sign in the month"},
        {"11010119800101123Y", false, "a last character other than a digit or X"},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(StringUtils::isValidateIDCard(QString::fromLatin1(c.card)), c.valid) << c.card << ": " << c.why;
    // Digits of other scripts are no ASCII digits.
    const QString arabicIndic = QStringLiteral("11010119800101") + QChar(0x0661) + QStringLiteral("23X");
    // The Arabic-Indic one is the 15th of 18 characters. Counted as 0 it gives a sum of 112,
    // remainder 2 and check character X, so the check character alone would let the card through.
    EXPECT_FALSE(StringUtils::isValidateIDCard(arabicIndic));
    // The full-width three is the 17th character; counted as 0 it gives sum 114, remainder 4 and
    // check digit 8, which is again the one written.
    const QString fullWidth = QStringLiteral("1101011980010112") + QChar(0xFF13) + QStringLiteral("8");
    EXPECT_FALSE(StringUtils::isValidateIDCard(fullWidth));
    // Shanghai must not stay set for tests that run later in the same process.
    kit::setCurrentTimeZone(QTimeZone());
}

TEST(StringUtils, FifteenToEighteenAndBirthday) {
    // "19" goes in after the six region digits, then the check character is appended: 110101 + 19
    // + 800229123 has the sum 189, remainder 2, hence X.
    EXPECT_EQ(StringUtils::convertCard15To18("110101800229123"), "11010119800229123X");
    // Thirteen characters are no old card, and the answer is empty rather than a partly converted
    // number.
    EXPECT_EQ(StringUtils::convertCard15To18("1101018002291"), "");
    EXPECT_EQ(StringUtils::getBirthdayFromId("110101800229123"), "19800229");
    EXPECT_EQ(StringUtils::getBirthdayFromId("440304198501011235"), "19850101");
    // isNull asks for more than a comparison with "", which a null QString would also pass.
    EXPECT_TRUE(StringUtils::getBirthdayFromId("12345").isNull());
    EXPECT_TRUE(StringUtils::getBirthdayFromId(QString()).isNull());
}

TEST(StringUtils, AgeAndSexFromIdAgainstAPinnedToday) {
    kit::setCurrentTimeZone(QTimeZone("Asia/Shanghai"));
    // 31 Dec 2025 20:00 GMT is already New Year's Day 2026 in Beijing.
    kit::setWallClockBase(QDateTime(QDate(2025, 12, 31), QTime(20, 0), QTimeZone::utc()));
    // Age is the current year minus the birth year: 2026 - 1985 = 41. Sex comes from the 17th
    // digit of a long card or the 15th of a short one, odd giving 1 and even 2. A length other
    // than 15 or 18 gives 0 for both.
    struct {
        const char* card;
        int age;
        int sex;
    } cases[] = {
        {"440304198501011235", 41, 1},     // month and day are not looked at
        {"110101800229124", 46, 2},        // 15 characters: "19" + year digits, sex digit 15
        {"110101198501011245", 41, 2},     // 17th digit 4: female
        {"11010119850101123X", 41, 1},
        {"1101011985010112A5", 41, 2},     // a sex character that is no digit reads 0
        {"44030419850101123", 0, 0},       // 17 characters
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::getAgeFromId(QString::fromLatin1(c.card)), c.age) << c.card;
        // StrUtils is checked for the age only; its sex reading is not covered here.
        EXPECT_EQ(util::StrUtils::getAgeFromId(QString::fromLatin1(c.card)), c.age) << c.card;
        EXPECT_EQ(StringUtils::getGenderFromId(QString::fromLatin1(c.card)), c.sex) << c.card;
    }
    // Only the zone changes, not the clock: the same instant is 15:00 on 31 December 2025 in New
    // York, so the age is 2025 - 1985 = 40.
    kit::setCurrentTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(StringUtils::getAgeFromId("440304198501011235"), 40);   // still 2025 there
    kit::setCurrentTimeZone(QTimeZone());
}

TEST(StringUtils, MobilePasswordAndChineseName) {
    // One text is put to both checks. A mobile number is any 11 digits, even with a leading 0,
    // while 10 or 12 digits fail. A password of 5 characters is too short, 6 will do and 17 are
    // too many.
    struct {
        const char* text;
        bool mobile;
        bool password;
    } cases[] = {
        {"01234567890", true, true},
        {"1380013800", false, true},
        {"138001380000", false, true},
        {"1380013 800", false, false},
        {"abcdef", false, true},
        {"abcde", false, false},
        {"abcdefghijklmnopq", false, false},
        {"abc,de", false, true},        // the comma is in the class
        {"abc_de", false, false},
        {"abc de", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::isValidateMobile(QString::fromLatin1(c.text)), c.mobile) << c.text;
        EXPECT_EQ(StringUtils::isValidatePassword(QString::fromLatin1(c.text)), c.password) << c.text;
    }
    EXPECT_FALSE(StringUtils::isValidateMobile(QString()));
    EXPECT_TRUE(StringUtils::isChineseCharacter(QStringLiteral("张三")));
    // Both ends of the accepted range, U+4E00 and U+9FA6, count as Chinese; the next line takes
    // the first character beyond it.
    EXPECT_TRUE(StringUtils::isChineseCharacter(QString(QChar(0x4E00)) + QChar(0x9FA6)));
    EXPECT_FALSE(StringUtils::isChineseCharacter(QString(QChar(0x9FA7))));
    // One character outside the range spoils the whole name, even the middle dot found in some
    // transcribed names.
    EXPECT_FALSE(StringUtils::isChineseCharacter(QStringLiteral("张·三")));
    EXPECT_FALSE(StringUtils::isChineseCharacter(QStringLiteral("张3")));
    EXPECT_FALSE(StringUtils::isChineseCharacter(QString()));
    EXPECT_FALSE(StringUtils::isChineseCharacter(QStringLiteral("")));
}

TEST(StringUtils, PhoneMaskLeavesShortNumbersAlone) {
    // The first three and last four characters stay, and each one between becomes the mask: 11 - 7
    // = 4 stars.
    EXPECT_EQ(StringUtils::phoneNumberFormater("13800138000", "*"), "138****8000");
    // Seven characters are all head and tail, so nothing is left to mask.
    EXPECT_EQ(StringUtils::phoneNumberFormater("1380013", "*"), "1380013");
    EXPECT_EQ(StringUtils::phoneNumberFormater(QString(), "*"), "");
}

TEST(StringUtils, DeviceNames) {
    EXPECT_EQ(StringUtils::deviceNameForMachine("iPhone7,2"), "iPhone 6 (A1549/A1586)");
    EXPECT_EQ(StringUtils::deviceNameForMachine("iPhone3,3"), "iPhone 4 (A1349)");
    // A machine identifier without a known name comes back unchanged, so the caller still has
    // something to show.
    EXPECT_EQ(StringUtils::deviceNameForMachine("iPad4,1"), "iPad4,1");
    // getDeviceName takes the identifier from this setting, so the test can pose as another phone.
    kit::Settings::set("machine", "iPhone6,2");
    EXPECT_EQ(StringUtils::getDeviceName(), "iPhone 5s (A1457/A1518/A1528/A1530)");
}
