/*
 * Checks how a button shows itself and answers input: its look in each state, press and release
 * events, the placing of image and title, and a background fetched from an address. Each test
 * builds its own button with a fixed frame, changes it through setters and reads the result back.
 * Two tests also replace a process-wide helper, the text measurer or the image loader, which must
 * be in place before the button uses it and is cleared afterwards.
 */
#include "FakeImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextMeasurer.h"

#include <QMouseEvent>
#include <QApplication>
#include <gtest/gtest.h>

using namespace kit;

namespace {
Image solid(QColor c, int w = 4, int h = 4) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return Image(img);
}
} // namespace

TEST(Button, StatesPickTheirOwnLookAndFallBackToNormal) {
    Button b(QRectF(0, 0, 100, 40));
    b.setTitle(QStringLiteral("预约"));
    b.setTitle(QStringLiteral("有号源"), ControlState::Disabled);
    b.setTitleColor(Qt::blue);
    b.setTitleColor(Qt::gray, ControlState::Disabled);
    b.setBackgroundImage(solid(Qt::green));
    b.setBackgroundImage(solid(Qt::red), ControlState::Selected);
    EXPECT_EQ(b.titleLabel()->text(), QStringLiteral("预约"));
    b.setSelected(true);
    EXPECT_EQ(b.currentBackgroundImage(), solid(Qt::red));
    EXPECT_EQ(b.currentTitle(), QStringLiteral("预约"));   // no selected title: normal
    // The button is still selected, so both states hold at once: the disabled title and colour
    // win, and the selected red must not stand in for the missing disabled background.
    b.setEnabled(false);
    EXPECT_EQ(b.titleLabel()->text(), QStringLiteral("有号源"));
    EXPECT_EQ(b.titleLabel()->textColor(), QColor(Qt::gray));
    EXPECT_EQ(b.currentBackgroundImage(), solid(Qt::green));   // disabled falls back to normal
}

TEST(Button, TouchUpInsideRunsActionsOnlyWhenEnabled) {
    Button b(QRectF(0, 0, 100, 40));
    int taps = 0, downs = 0;
    b.addAction(ControlEvent::TouchUpInside, [&] { ++taps; });
    b.addAction(ControlEvent::TouchDown, [&] { ++downs; });
    QPointF inside(10, 10), outside(150, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, inside, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&b, &press);
    EXPECT_TRUE(b.isHighlighted());
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, inside, Qt::LeftButton, {}, {});
    QApplication::sendEvent(&b, &release);
    EXPECT_FALSE(b.isHighlighted());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(downs, 1);
    // Released outside: no tap.
    QApplication::sendEvent(&b, &press);
    // x = 150 lies 50 points past the right edge of the 100-point button, so this release ends the
    // press without a tap.
    QMouseEvent away(QEvent::MouseButtonRelease, outside, outside, outside, Qt::LeftButton, {}, {});
    QApplication::sendEvent(&b, &away);
    EXPECT_EQ(taps, 1);
    b.setEnabled(false);
    b.tap();
    EXPECT_EQ(taps, 1);
    b.sendActions();   // by code: runs even when disabled, as the platform does
    EXPECT_EQ(taps, 2);
}

TEST(Button, LaysOutImageAndTitleWithInsets) {
    Button b(QRectF(0, 0, 200, 44));
    b.setImage(solid(Qt::black, 20, 20));
    b.setTitle(QStringLiteral("科室"));
    const QRectF img = b.imageView()->frame();
    const QRectF title = b.titleLabel()->frame();
    // The image ends where the title starts. With a title 34 points wide, the pair takes 20 + 34 =
    // 54 of the 200, leaving 73 on each side.
    EXPECT_DOUBLE_EQ(img.right(), title.left());
    EXPECT_NEAR(img.left() - 0, 200 - title.right(), 0.01);   // centred as a group
    b.setTitleEdgeInsets({0, 10, 0, 0});
    EXPECT_DOUBLE_EQ(b.titleLabel()->frame().left(), title.left() + 10);
    b.setContentHorizontalAlignment(Qt::AlignLeft);
    b.setContentEdgeInsets({0, 8, 0, 0});
    EXPECT_DOUBLE_EQ(b.imageView()->frame().left(), 8);
}

TEST(Button, TitleGetsTheWholePixelsItsTextNeeds) {
    // A title measured to a fraction of a point, centred at a fraction: the
    // label's pixels still hold the whole text (rounding both edges could
    // take most of a pixel off, and the title showed cut to an ellipsis).
    FixedTextMeasurer measurer{0.5, 1.08, 1.2};
    TextMeasurer::setShared(&measurer);
    for (double width = 100; width <= 103; width += 0.25) {
        Button b(QRectF(0, 0, width, 36));
        b.setTitle(QStringLiteral("删 除"));
        const double needed = b.titleLabel()->sizeThatFits(QSizeF(0, 0)).width();
        // Half a point of slack: for a need of 20.3 a label of 20 passes and one of 19 fails.
        EXPECT_GE(b.titleLabel()->width() + 0.5, needed) << "button width " << width;
    }
    // The measurer is a local, so the shared pointer must be cleared before it goes; the loop uses
    // EXPECT, which does not return early past this line.
    TextMeasurer::setShared(nullptr);
}

TEST(Button, RemoteBackgroundKeepsPlaceholderUntilArrival) {
    // Installs itself as the shared loader on construction, so it comes before the button and
    // outlives it.
    FakeImageLoader loader;
    Button b(QRectF(0, 0, 100, 40));
    b.setBackgroundImageUrl(QStringLiteral("http://img.example/科室 1.png"), solid(Qt::gray));
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_EQ(loader.requests[0].url.toString(QUrl::FullyEncoded),
              QStringLiteral("http://img.example/%E7%A7%91%E5%AE%A4%201.png"));
    EXPECT_EQ(b.currentBackgroundImage(), solid(Qt::gray));
    // A failure keeps the placeholder; a bad address asks nothing.
    loader.answer(0, QImage());
    EXPECT_EQ(b.currentBackgroundImage(), solid(Qt::gray));
    b.setBackgroundImageUrl(QStringLiteral("not an address"), solid(Qt::gray));
    // The bad address added no request, which is why the next one is answered at index 1.
    EXPECT_EQ(loader.requests.size(), 1);
    b.setBackgroundImageUrl(QStringLiteral("https://img.example/a.png"), solid(Qt::gray));
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    loader.answer(1, red);
    EXPECT_EQ(b.currentBackgroundImage().pixels(), red);
}
