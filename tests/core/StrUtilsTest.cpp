/*
 * Checks the text helpers for emptiness, display formats, validation patterns, date parsing and
 * text measuring, mostly as pairs of input and expected output. Many cases pin down what bad input
 * gives, since a null text, an empty text and an invalid date are different answers here. Some
 * tests change the process-wide locale, time zone or text measurer first, because the results must
 * either ignore that setting or come from it.
 */
#include "util/StrUtils.h"
#include "util/StringExtend.h"
#include "util/StringValidate.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TextMeasurer.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using util::StrUtils;
using util::StringExtend;
using util::StringValidate;

TEST(StrUtils, EmptinessIsTheStringTest) {
    EXPECT_TRUE(StrUtils::isEmpty(QVariant()));
    EXPECT_TRUE(StrUtils::isEmpty(kit::null()));
    EXPECT_TRUE(StrUtils::isEmpty(QVariant(QString(""))));
    // Only an invalid value, a null and a text of no length are empty. A blank, the number 0 and
    // an empty list all count as content.
    EXPECT_FALSE(StrUtils::isEmpty(QVariant(QString(" "))));
    EXPECT_FALSE(StrUtils::isEmpty(QVariant(0)));
    EXPECT_FALSE(StrUtils::isEmpty(QVariant(QVariantList())));
    EXPECT_EQ(StrUtils::NilToEmptyString(QString()), "");
    // Qt compares a null QString equal to "", so the line above would pass for a null result too;
    // this one makes sure the text is not null.
    EXPECT_FALSE(StrUtils::NilToEmptyString(QString()).isNull());
}

TEST(StrUtils, DistancePriceAndCommentTime) {
    EXPECT_EQ(StrUtils::distance("999"), "999米");
    EXPECT_EQ(StrUtils::distance("850.75"), "850.75米");
    EXPECT_EQ(StrUtils::distance("1000"), "1.0千米");
    // From 1000 on the distance is shown in kilometres with one decimal, cut off and not rounded:
    // 1.999 gives 1.9. Below that the text is kept as it came, decimals included.
    EXPECT_EQ(StrUtils::distance("1999"), "1.9千米");
    EXPECT_EQ(StrUtils::distance("12345.6"), "12.3千米");
    EXPECT_EQ(StrUtils::distance(""), "");
    EXPECT_EQ(StrUtils::distance(QString()), "");

    EXPECT_EQ(StrUtils::priceParse(2550), "25.5");
    EXPECT_EQ(StrUtils::priceParse(QString("2550")), "25.5");
    // The amount is divided by 100 and rounded to one decimal, so 99 gives 0.99 and then 1.0.
    EXPECT_EQ(StrUtils::priceParse(99), "1.0");
    // Zero gives a null text, just like a missing price, and not "0.0".
    EXPECT_TRUE(StrUtils::priceParse(0).isNull());
    EXPECT_TRUE(StrUtils::priceParse(QVariant()).isNull());

    EXPECT_EQ(StrUtils::commentTime("2015-03-07 08:00:00"), "2015-03-07");
    EXPECT_EQ(StrUtils::commentTime("2015-03-07"), "2015-03-07");
    EXPECT_EQ(StrUtils::commentTime(QString()), "");
}

TEST(StrUtils, DateTextsWithWeekdays) {
    // Each row holds the input, then the results of timeParse, timeNumToStr and
    // timeNumToBubbleStr. The last row is a leap day.
    struct {
        const char* in;
        const char* parsed;
        const char* full;
        const char* bubble;
    } cases[] = {
        {"2015-03-07", "2015年03月07日", "2015年03月07日.周六", "03/07.周六"},
        {"2015-03-08", "2015年03月08日", "2015年03月08日.周日", "03/08.周日"},
        {"2016-02-29", "2016年02月29日", "2016年02月29日.周一", "02/29.周一"},
    };
    // The weekday must not follow the zone or the locale's first weekday
    // (Sunday in zh_CN and en_US, Monday in de_DE and fr_FR).
    for (const char* locale : {"zh_CN", "de_DE", "en_US", "fr_FR"}) {
        kit::setCurrentLocaleName(QString::fromLatin1(locale));
        // The two Pacific zones are 14 hours ahead of and 11 hours behind UTC. A date read in one
        // zone and written in another would slip to a neighbouring day there, and the weekday with
        // it.
        for (const char* zone : {"Asia/Shanghai", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
            kit::setCurrentTimeZone(QTimeZone(zone));
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(locale) + " " + zone + " " + c.in);
                EXPECT_EQ(StrUtils::timeParse(c.in), QString::fromUtf8(c.parsed));
                EXPECT_EQ(StrUtils::timeNumToStr(c.in), QString::fromUtf8(c.full));
                EXPECT_EQ(StrUtils::timeNumToBubbleStr(c.in), QString::fromUtf8(c.bubble));
            }
        }
    }
    // Locale and zone are shared by the whole process, so the last pair from the loops must not
    // carry over into later checks.
    kit::setCurrentLocaleName(QString());
    kit::setCurrentTimeZone(QTimeZone());
    // A day that does not exist, another field order and a trailing time: the whole text has to be
    // a real date in the one format, or the result is null.
    for (const char* bad : {"2015-02-30", "07/03/2015", "2015-03-07 08:00"}) {
        EXPECT_TRUE(StrUtils::timeParse(bad).isNull()) << bad;
        EXPECT_TRUE(StrUtils::timeNumToStr(bad).isNull()) << bad;
        EXPECT_TRUE(StrUtils::timeNumToBubbleStr(bad).isNull()) << bad;
    }
    EXPECT_TRUE(StrUtils::timeParse(QString()).isNull());
    EXPECT_EQ(StrUtils::timeNumToStr(""), "");
    // Empty input is not treated as a bad date by timeNumToStr: it gives an empty text that is not
    // null.
    EXPECT_FALSE(StrUtils::timeNumToStr("").isNull());
}

TEST(StrUtils, ChecksUseWholeTextPatterns) {
    EXPECT_TRUE(StrUtils::checkPwd("123456"));
    // Both ends of the allowed length, 6 and 16, pass; 5 and 17 fail.
    EXPECT_TRUE(StrUtils::checkPwd(QString(16, 'a')));
    EXPECT_FALSE(StrUtils::checkPwd("12345"));
    EXPECT_FALSE(StrUtils::checkPwd(QString(17, 'a')));
    EXPECT_FALSE(StrUtils::checkPwd(QString()));

    EXPECT_TRUE(StrUtils::checkMobileNumber("1"));
    // Any run of digits passes, with no check of length or prefix, so this is no proof of a real
    // mobile number.
    EXPECT_TRUE(StrUtils::checkMobileNumber("13800138000123"));
    EXPECT_FALSE(StrUtils::checkMobileNumber(""));
    EXPECT_FALSE(StrUtils::checkMobileNumber("138 0013"));
    // In many regex dialects a dollar sign also matches just before a final newline, so the
    // pattern has to be tied to the very end of the text.
    EXPECT_FALSE(StrUtils::checkMobileNumber("138\n"));
    EXPECT_FALSE(StrUtils::checkMobileNumber(QString()));

    EXPECT_TRUE(StrUtils::checkEmail("a.b-c@example.com.cn"));
    EXPECT_TRUE(StrUtils::checkEmail("user+tag@mail.example.org"));
    EXPECT_FALSE(StrUtils::checkEmail("a@b"));
    // Holds a valid address, but the text before it must make the check fail.
    EXPECT_FALSE(StrUtils::checkEmail("prefix a@b.com"));
    EXPECT_FALSE(StrUtils::checkEmail(QString()));
}

TEST(StrUtils, FilterHtmlRemovesTags) {
    EXPECT_EQ(StrUtils::filterHTML("<p>Hello <b>world</b></p>"), "Hello world");
    // A tag is removed without a blank in its place, so words parted only by a line break run
    // together.
    EXPECT_EQ(StrUtils::filterHTML("<div class=\"x\">一<br/>二</div>"), "一二");
    EXPECT_EQ(StrUtils::filterHTML("a < b"), "a < b");   // no closing ">"
    EXPECT_EQ(StrUtils::filterHTML("3 > 2"), "3 > 2");
    EXPECT_EQ(StrUtils::filterHTML(""), "");
}

TEST(StringValidate, MatchContainAndGmtDates) {
    EXPECT_TRUE(StringValidate::regexMatch("abc123", "[a-z]+\\d+"));
    EXPECT_FALSE(StringValidate::regexMatch("abc123x", "[a-z]+\\d+"));   // whole text
    // With plain anchors around it the pattern would read as "starts with a, or ends here" and
    // match; grouped first, it allows only "a" or an empty text.
    EXPECT_FALSE(StringValidate::regexMatch("a|b", "a|"));               // alternation anchored as a whole
    EXPECT_TRUE(StringValidate::regexMatch("", "a*"));
    // A pattern that does not compile counts as no match.
    EXPECT_FALSE(StringValidate::regexMatch("abc", "([a-z"));             // invalid pattern
    EXPECT_TRUE(StringValidate::IsContantTheString("内科门诊", "门诊"));
    // The search respects both case and accents.
    EXPECT_FALSE(StringValidate::IsContantTheString("Cafe", "café"));
    EXPECT_FALSE(StringValidate::IsContantTheString("ABC", "b"));

    // The stamp is GMT whatever the device's zone.
    for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles", "Europe/London"}) {
        kit::setCurrentTimeZone(QTimeZone(zone));
        const QDateTime d = StringValidate::dateValue("2015-03-07 08:00:00");
        ASSERT_TRUE(d.isValid());
        // Compares seconds since the epoch, so a stamp read as local time would fail: in Shanghai
        // it would come out 8 hours earlier.
        EXPECT_EQ(d.toSecsSinceEpoch(), QDateTime(QDate(2015, 3, 7), QTime(8, 0), QTimeZone::utc()).toSecsSinceEpoch());
    }
    // An hour that a daylight-saving change skips locally exists in GMT.
    kit::setCurrentTimeZone(QTimeZone("Europe/Berlin"));
    // The result must also be expressed in GMT: the same moment shown in Berlin's time would read
    // 04:30.
    EXPECT_EQ(StringValidate::dateValue("2015-03-29 02:30:00").time(), QTime(2, 30));
    // Both the date and the time are required; a date alone gives an invalid value, not midnight.
    EXPECT_FALSE(StringValidate::dateValue("2015-03-07").isValid());
    EXPECT_FALSE(StringValidate::dateValue("2015-02-30 08:00:00").isValid());
    EXPECT_FALSE(StringValidate::dateValue(QString()).isValid());
}

TEST(StringExtend, BlanksReplacementAndSizes) {
    EXPECT_TRUE(StringExtend::isEmptyOrWhitespace("   "));
    EXPECT_TRUE(StringExtend::isEmptyOrWhitespace(""));
    // Only the space character counts as blank here, so a tab or a newline makes the text
    // non-blank.
    EXPECT_FALSE(StringExtend::isEmptyOrWhitespace("\t"));
    EXPECT_FALSE(StringExtend::isEmptyOrWhitespace(" \n"));
    EXPECT_FALSE(StringExtend::isEmptyOrWhitespace(" a "));

    // The pattern is a regular expression matched without regard to case, and every match is
    // replaced.
    EXPECT_EQ(StringExtend::replace("Hello HELLO hello", "hello", "hi"), "hi hi hi");
    EXPECT_EQ(StringExtend::replace("2015-03-07", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1"), "07/03/2015");
    // A backslash before the dollar sign keeps it literal, so the result holds "$1" and no
    // captured group.
    EXPECT_EQ(StringExtend::replace("a.b", "\\.", "\\$1"), "a$1b");
    // With an invalid pattern the text comes back unchanged.
    EXPECT_EQ(StringExtend::replace("abc", "([", "x"), "abc");

    // Sizes come from the shared measurer, in the system font of that size.
    kit::FixedTextMeasurer fixed(0.5, 1.0, 1.2);
    kit::TextMeasurer::setShared(&fixed);
    // Four wide characters at 15 points take 4 x 15 = 60, and one line is 15 x 1.2 = 18 high.
    EXPECT_EQ(StringExtend::getSizeWithFontSize("挂号预约", 15), QSizeF(60, 18));
    // A fifth character would reach 50, past the limit of 45, so the width is that of the longest
    // line, 40, and not the limit. Five lines of 12 make 60.
    const QSizeF wrapped = StringExtend::getSizeWithFontSize(QString(20, QChar(0x95E8)), 10, 45);
    EXPECT_EQ(wrapped, QSizeF(40, 60));   // four characters a line, five lines
    // The fixed measurer is a local variable and has to be detached before it goes out of scope.
    // Measuring still works afterwards, but the size then depends on the fonts at hand, so only a
    // positive width is expected.
    kit::TextMeasurer::setShared(nullptr);
    EXPECT_GT(StringExtend::getSizeWithFontSize("挂号预约", 15).width(), 0);
}
