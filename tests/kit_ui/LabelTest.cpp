#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kit;

namespace {
struct PinnedMeasurer : ::testing::Test {
    FixedTextMeasurer fixed{0.5, 1.0, 1.2};
    void SetUp() override { TextMeasurer::setShared(&fixed); }
    void TearDown() override { TextMeasurer::setShared(nullptr); }
};
} // namespace

TEST_F(PinnedMeasurer, FixedFormulaMeasuresMixedText) {
    // 2 Chinese × 10 + 3 ASCII × 5 at 10 px.
    QFont f = systemFont(10);
    EXPECT_DOUBLE_EQ(TextMeasurer::shared().singleLineSize(QStringLiteral("挂号abc"), f).width(), 35);
    EXPECT_DOUBLE_EQ(TextMeasurer::shared().singleLineSize(QStringLiteral("挂号abc"), f).height(), 12);
    // 7 Chinese at width 30: three lines of 3, 3, 1.
    QSizeF s = TextMeasurer::shared().boundingSize(QStringLiteral("预约挂号已成功"), f, 30);
    EXPECT_DOUBLE_EQ(s.height(), 36);
    EXPECT_DOUBLE_EQ(s.width(), 30);
    // Limited height keeps whole lines only.
    EXPECT_DOUBLE_EQ(TextMeasurer::shared().boundingSize(QStringLiteral("预约挂号已成功"), f, 30, 25).height(), 24);
}

TEST_F(PinnedMeasurer, SizeToFitFollowsTheMeasurerAndLineLimit) {
    Label label(QRectF(0, 0, 30, 10));
    label.setFont(systemFont(10));
    label.setText(QStringLiteral("预约挂号已成功"));
    label.sizeToFit();
    EXPECT_EQ(label.frame().size(), QSizeF(70, 12));   // one line: single-line width
    label.setFrame(QRectF(0, 0, 30, 10));
    label.setNumberOfLines(0);
    EXPECT_EQ(label.sizeThatFits(QSizeF(30, 0)), QSizeF(30, 36));
    label.setNumberOfLines(2);
    EXPECT_EQ(label.sizeThatFits(QSizeF(30, 0)), QSizeF(30, 24));
}

TEST(Label, WrapsTruncatesAndShrinks) {
    Label label(QRectF(0, 0, 80, 20));
    label.setFont(systemFont(14));
    label.setText(QStringLiteral("北京市第一人民医院心血管内科专家门诊"));
    // One line: the tail is cut with an ellipsis.
    QStringList lines = label.displayedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(label.isTruncated());
    // Two lines, then the rest is cut.
    label.setNumberOfLines(2);
    label.setFrame(QRectF(0, 0, 80, 40));
    lines = label.displayedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // Unlimited lines with character wrap show everything.
    label.setNumberOfLines(0);
    label.setLineBreakMode(LineBreakMode::CharWrap);
    EXPECT_EQ(label.displayedLines().join(QString()), label.text());
    // Shrink-to-fit lowers the font but not below the minimum scale.
    label.setNumberOfLines(1);
    label.setText(QStringLiteral("有号源有号源"));
    label.setFrame(QRectF(0, 0, 60, 20));
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    QFont f = label.effectiveFont();
    EXPECT_LT(f.pixelSize(), 14);
    EXPECT_GE(f.pixelSize(), 7);
}

TEST(Label, StyledRunsAreClippedToTheText) {
    Label label;
    label.setAttributedText(QStringLiteral("共3条"), {{1, 1, Qt::red, false, {}, false}, {2, 10, Qt::blue, true, {}, false}});
    ASSERT_EQ(label.textRuns().size(), 2);
    EXPECT_EQ(label.textRuns()[1].length, 1);
    EXPECT_TRUE(label.textRuns()[1].underline);
    label.setText(QStringLiteral("plain"));
    EXPECT_TRUE(label.textRuns().isEmpty());
}

TEST(Label, DrawsStyledRunsInTheirColours) {
    Label label(QRectF(0, 0, 200, 30));
    label.setFont(systemFont(20));
    label.setBackgroundColor(Qt::white);
    label.setTextColor(Qt::black);
    // "共" black, "12" red and underlined, "条" black.
    label.setAttributedText(QStringLiteral("共12条"), {{1, 2, QColor(255, 0, 0), true, {}, false}});
    const QImage shot = Image::capture(&label, 1.0).pixels();
    int red = 0, black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++black;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(black, 20);
}

// A label framed at the height the measurer gives for its text (as a row
// is) shows every line, the last one included, whichever measurer is in use.
TEST(Label, ShowsEveryLineOfTheHeightTheMeasurerGaveIt) {
    FixedTextMeasurer tight{0.5, 1.0, 1.0};   // lines lower than the font's own
    struct Case {
        const char* name;
        const TextMeasurer* measurer;
        QString text;
        double width;
    };
    const QList<Case> cases = {
        {"font metrics, Chinese", nullptr, QStringLiteral("预约挂号已成功请按时就诊"), 60},
        {"font metrics, mixed", nullptr, QStringLiteral("Dr. Wang 王医生 门诊 10:30 二楼"), 70},
        {"fixed, Chinese", &tight, QStringLiteral("预约挂号已成功请按时就诊"), 60},
        {"fixed, mixed", &tight, QStringLiteral("Dr. Wang 王医生 门诊 10:30 二楼"), 70},
        {"fixed, empty line", &tight, QStringLiteral("第一行\n\n第三行"), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextMeasurer::setShared(c.measurer);
        const QFont font = systemFont(15);
        const double height = TextMeasurer::shared().boundingSize(c.text, font, c.width).height();
        Label label(QRectF(0, 0, c.width, height));
        label.setFont(font);
        label.setNumberOfLines(0);
        label.setBackgroundColor(Qt::white);
        label.setTextColor(Qt::black);
        // The last character in red: it is drawn only if the last line is.
        label.setAttributedText(c.text, {{int(c.text.size()) - 1, 1, QColor(255, 0, 0), false, {}, false}});
        EXPECT_EQ(label.sizeThatFits(QSizeF(c.width, 0)).height(), std::ceil(height));
        EXPECT_FALSE(label.isTruncated());
        const QStringList lines = label.displayedLines();
        EXPECT_EQ(lines.size() * TextMeasurer::shared().lineHeight(font), height);
        EXPECT_EQ(QString(lines.join(QString())).remove(' '), QString(c.text).remove('\n').remove(' '));
        const QImage shot = Image::capture(&label, 1.0).pixels();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                if (px.red() > 200 && px.green() < 80 && px.blue() < 80) ++red;
            }
        EXPECT_GT(red, 5);
    }
    TextMeasurer::setShared(nullptr);
}

TEST(Label, TabsAdvanceToStopsEvery28Points) {
    // A line of fields parted by tabs: each tab ends on the next multiple of
    // the interval, so the fields after it start there and the whole line is
    // no wider than the stops make it.
    const QFont f = systemFont(15);
    const TextMeasurer& tm = TextMeasurer::shared();
    const double b = tm.singleLineSize(QStringLiteral("b"), f).width();
    const double a = tm.singleLineSize(QStringLiteral("a"), f).width();
    ASSERT_LT(a, kTabStopInterval);
    EXPECT_NEAR(tm.singleLineSize(QStringLiteral("a\tb"), f).width(), kTabStopInterval + b, 0.5);
    EXPECT_NEAR(tm.singleLineSize(QStringLiteral("a\t\t\tb"), f).width(), 3 * kTabStopInterval + b, 0.5);
    const QList<TextLine> lines = tm.breakLines(QStringLiteral("a\t\tb"), f, 300);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NEAR(lines.first().width, 2 * kTabStopInterval + b, 0.5);

    // Drawn, the field after the tabs starts at its stop.
    Label label(QRectF(0, 0, 200, 30));
    label.setFont(f);
    label.setBackgroundColor(Qt::white);
    label.setTextColor(Qt::black);
    label.setText(QStringLiteral("a\t\t\t|"));
    const QImage shot = Image::capture(&label, 1.0).pixels();
    int firstDark = -1;
    for (int x = int(a) + 4; x < shot.width() && firstDark < 0; ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) { firstDark = x; break; }
    EXPECT_GE(firstDark, int(3 * kTabStopInterval) - 1);
    EXPECT_LE(firstDark, int(3 * kTabStopInterval) + 6);
}
