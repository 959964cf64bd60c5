/*
 * Checks device facts, identifier formats, and dates turned into text and read back. The formatter
 * tests compare against fixed text for one sample moment, then against malformed input that must
 * give an invalid date. Screen height, settings, zone and locale are process-wide, and the
 * expectations count on their starting values: 320 by 568 points, Shanghai time and a clock at
 * 2026-03-02 09:00 there. A formatter given no zone or locale takes the current ones each time it
 * is used.
 */
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Uuid.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kit;

TEST(Device, ScreenAndSystemFacts) {
    EXPECT_EQ(Device::screenSize(), QSizeF(320, 568));
    EXPECT_EQ(Device::screenScale(), 2.0);
    EXPECT_EQ(Device::contentTop(), 64.0);
    // Only the height changes; the width stays 320.
    Device::setScreenHeight(480);
    EXPECT_EQ(Device::screenBounds(), QRectF(0, 0, 320, 480));

    EXPECT_EQ(Device::systemVersion(), "8.0");
    // A stored setting takes the place of the built-in version. From "7.1.2" the integer form
    // keeps 7 and the float form 7.1, dropping the third part.
    Settings::set("systemVersion", "7.1.2");
    EXPECT_EQ(Device::systemVersionInt(), 7);
    EXPECT_DOUBLE_EQ(Device::systemVersionFloat(), 7.1);
    Settings::set("machine", "iPhone3,1");
    EXPECT_EQ(Device::machine(), "iPhone3,1");
}

TEST(Uuid, Forms) {
    const QString dashed = Uuid::string();
    // The fixed 4 and the 8, 9, A or B that opens the fourth group are the version and variant
    // marks of a random UUID.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(dashed)
                    .hasMatch())
        << dashed.toStdString();
    const QString hex = Uuid::hex();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(hex).hasMatch()) << hex.toStdString();
    EXPECT_NE(Uuid::hex(), hex);
}

namespace {
// Must stay above kSample, which is built from it: constants in one source file are initialised in
// the order they are written.
const QTimeZone kShanghai(QByteArrayLiteral("Asia/Shanghai"));
const QTimeZone kGmt = QTimeZone::utc();
// 2015-03-07 (a Saturday) 20:05:09.250 in Shanghai.
const QDateTime kSample(QDate(2015, 3, 7), QTime(20, 5, 9, 250), kShanghai);
} // namespace

TEST(DateFormatter, PatternTable) {
    struct Case {
        const char* pattern;
        QTimeZone zone;
        const char* locale;
        const char* text;
    };
    // The GMT rows show the sample eight hours earlier, 20:05:09 becoming 12:05:09. Inside quotes
    // a doubled apostrophe stands for one, and letters there are copied, not read as fields.
    const Case cases[] = {
        {"yyyy-MM-dd", kShanghai, "zh_CN", "2015-03-07"},
        {"yyyy'年'MM'月'dd'日'", kShanghai, "zh_CN", "2015年03月07日"},
        {"yyyy年MM月dd日", kShanghai, "zh_CN", "2015年03月07日"},
        {"MM'/'dd", kShanghai, "zh_CN", "03/07"},
        {"yyyyMMddHHmmss", kShanghai, "zh_CN", "20150307200509"},
        {"HH:mm", kShanghai, "zh_CN", "20:05"},
        {"yyyy-MM-dd HH:mm:ss", kGmt, "zh_CN", "2015-03-07 12:05:09"},
        {"yyyy-MM-dd HH:mm:ss.SSS", kShanghai, "en_US", "2015-03-07 20:05:09.250"},
        {"EEEE", kShanghai, "zh_CN", "星期六"},
        {"EEE", kShanghai, "zh_CN", "周六"},
        {"cccc", kShanghai, "zh_CN", "星期六"},
        {"c", kShanghai, "zh_CN", "7"},      // the week starts on Sunday there
        {"c", kShanghai, "de_DE", "6"},      // and on Monday here
        {"EEEE d MMMM yy", kShanghai, "en_US", "Saturday 7 March 15"},
        {"h:mm a", kShanghai, "zh_CN", "8:05 下午"},
        {"M/d H", kShanghai, "zh_CN", "3/7 20"},
        {"'It''s' HH 'o''clock'", kShanghai, "en_US", "It's 20 o'clock"},
        {"yyyy-MM-dd'T'HH:mm:ssZ", kGmt, "en_US", "2015-03-07T12:05:09+0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        DateFormatter f(QString::fromUtf8(c.pattern), c.zone, c.locale);
        EXPECT_EQ(f.stringFromDate(kSample), QString::fromUtf8(c.text));
        // Every pattern reads its own text; those naming a day or an hour
        // read back to the same fields (a weekday alone fixes no date).
        const QDateTime back = f.dateFromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(back.isValid());
        const QString pattern = f.dateFormat();
        if (pattern.contains('d') || pattern.contains('H') || pattern.contains('h')) {
            // Compares text, not dates, because a pattern may drop fields: "HH:mm" loses the day,
            // yet must still give 20:05 again. For "h:mm a" the day-half marker has to be read as
            // well.
            EXPECT_EQ(f.stringFromDate(back), QString::fromUtf8(c.text));
        }
    }
}

TEST(DateFormatter, ParsingIsStrictAndUsesTheFormattersZone) {
    // Read in GMT whatever the device's zone.
    DateFormatter gmt("yyyy-MM-dd HH:mm:ss", kGmt);
    EXPECT_EQ(gmt.dateFromString("2015-03-07 08:00:00").toMSecsSinceEpoch(),
              QDateTime(QDate(2015, 3, 7), QTime(8, 0), kGmt).toMSecsSinceEpoch());

    // Without a zone the text is read in the current one, so a bare date means midnight in
    // Shanghai.
    DateFormatter local("yyyy-MM-dd");
    EXPECT_EQ(local.dateFromString("2015-03-07"), QDateTime(QDate(2015, 3, 7), QTime(0, 0), kShanghai));

    // In turn: a one-digit month, a trailing blank, a day February lacks, wrong separators,
    // nothing at all, a two-digit year, month 13, and full-width digits.
    const char* bad[] = {"2015-3-07", "2015-03-07 ", "2015-02-30", "2015/03/07", "", "15-03-07", "2015-13-01",
                         "２０１５-03-07"};
    for (const char* text : bad) EXPECT_FALSE(local.dateFromString(QString::fromUtf8(text)).isValid()) << text;
    EXPECT_FALSE(gmt.dateFromString("2015-03-07 24:00:00").isValid());
    // Thirteen digits where the pattern needs fourteen: the last field may not be short.
    EXPECT_FALSE(DateFormatter("yyyyMMddHHmmss").dateFromString("2015030720050").isValid());
    EXPECT_FALSE(DateFormatter::format(QDateTime(), "yyyy").size());
}

TEST(DateFormatter, FollowsTheCurrentZoneAndLocaleUnlessSet) {
    // Made before the locale and zone are set, so the later texts show that both are looked up at
    // each use, not stored here.
    DateFormatter f("yyyy-MM-dd HH:mm EEEE");
    setCurrentLocaleName("zh_CN");
    EXPECT_EQ(f.stringFromDate(currentDateTime()), "2026-03-02 09:00 星期一");
    setCurrentTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")));
    setCurrentLocaleName("en_US");
    // The same instant: 09:00 in Shanghai is 01:00 GMT, and New York, five hours behind GMT on
    // that date, still has Sunday evening.
    EXPECT_EQ(f.stringFromDate(currentDateTime()), "2026-03-01 20:00 Sunday");
    f.setTimeZone(kShanghai);
    // The formatter's own zone now wins over New York, while the locale, never set on it, still
    // gives the English weekday.
    EXPECT_EQ(f.stringFromDate(currentDateTime()), "2026-03-02 09:00 Monday");
}
