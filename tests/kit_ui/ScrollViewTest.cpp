/*
 * Checks how a scroll view moves its content when driven by code, simulated drags and pinches, and
 * real Qt mouse and wheel events. Animations and decelerations run on a test clock, so a test
 * starts a movement, advances the time and then reads the offset. A recorder set as delegate turns
 * callbacks into a list of strings, which lets tests compare their order. The last test nests a
 * pager in a list and sends mouse events to see which view takes the drag.
 */
#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kit;

namespace {
struct ScrollRecorder : ScrollViewDelegate {
    QStringList events;
    // Null unless a test sets it; the pinch test points it at the image that is to be scaled.
    QWidget* zoomView = nullptr;
    ScrollView* scroll = nullptr;
    void scrollViewDidScroll(ScrollView*) override {
        // Runs of scroll calls fold into one entry, so the log does not depend on how many steps
        // an animation takes. Three scrolls and an end-animation give two entries, while a scroll
        // after some other event is logged anew.
        if (events.isEmpty() || events.last() != QLatin1String("scroll")) events << QStringLiteral("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView* s) override {
        events << QStringLiteral("begin-drag");
        // Checked inside the callback: the dragging state must already be on when the delegate
        // hears of the drag.
        EXPECT_TRUE(s->isDragging());
    }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override {
        events << (decelerate ? QStringLiteral("end-drag+decelerate") : QStringLiteral("end-drag"));
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { events << QStringLiteral("end-decelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { events << QStringLiteral("end-animation"); }
    QWidget* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewDidZoom(ScrollView*) override { events << QStringLiteral("zoom"); }
};
} // namespace

TEST(ScrollView, AnimatedScrollCompletesOnTheClock) {
    ScrollView sv(QRectF(0, 0, 320, 400));
    ScrollRecorder rec;
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320, 2000));
    sv.setContentOffset(QPointF(0, 600), true);
    // An animated call returns before anything has moved; only the clock moves the content.
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    kit::test::advance(0.15);
    EXPECT_GT(sv.contentOffset().y(), 0);
    EXPECT_LT(sv.contentOffset().y(), 600);
    EXPECT_FALSE(rec.events.contains(QStringLiteral("end-animation")));
    // Together 0.35 seconds have passed. The animation must still be under way at 0.15 and be over
    // by now.
    kit::test::advance(0.2);
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 600);
    // The whole log is compared, so a stray drag or deceleration event in a scroll made by code
    // would fail here.
    EXPECT_EQ(rec.events, (QStringList{QStringLiteral("scroll"), QStringLiteral("end-animation")}));
    EXPECT_FALSE(sv.isScrollAnimating());
    // Subviews live in the content and move with it.
    auto* child = new View(QRectF(0, 700, 10, 10));
    sv.addSubview(child);
    // Content y 700 less the offset of 600 leaves 100 in the view.
    EXPECT_EQ(child->mapTo(&sv, QPoint(0, 0)), QPoint(0, 100));
}

TEST(ScrollView, DragDecelerationAndPaging) {
    ScrollView sv(QRectF(0, 0, 320, 200));
    ScrollRecorder rec;
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320 * 4, 200));
    sv.setPagingEnabled(true);
    // A short slow drag to the left: back to page 0 after a deceleration.
    sv.simulateDrag(QPointF(-100, 0));
    EXPECT_FALSE(sv.isDragging());
    // 100 points is less than half of the 320-point page, so the view has to travel back, and it
    // does so over time instead of jumping.
    EXPECT_TRUE(sv.isDecelerating());
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().x(), 0);
    // A flick moves one page.
    sv.simulateDrag(QPointF(-60, 0), QPointF(-800, 0));
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().x(), 320);
    // The recorder still holds the first drag, so only the last five entries are compared. The
    // second scroll entry is the glide to the page after the finger lifts.
    EXPECT_EQ(rec.events.mid(rec.events.size() - 5),
              (QStringList{QStringLiteral("begin-drag"), QStringLiteral("scroll"), QStringLiteral("end-drag+decelerate"),
                           QStringLiteral("scroll"), QStringLiteral("end-decelerating")}));
    // Finger held: tracking; scroll disabled: nothing moves.
    sv.simulateDragBegin(QPointF(-10, 0));
    EXPECT_TRUE(sv.isTracking());
    sv.simulateDragEnd();
    // The 10-point drag has to settle back on 320 first, or the check at the end would start from
    // an offset between pages.
    kit::test::advance(0.5);
    sv.setScrollEnabled(false);
    sv.simulateDrag(QPointF(-400, 0), QPointF(-800, 0));
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().x(), 320);
}

TEST(ScrollView, BounceBackAndNoBounce) {
    ScrollView sv(QRectF(0, 0, 320, 200));
    sv.setContentSize(QSizeF(320, 1000));
    sv.simulateDragBegin(QPointF(0, 100));
    // Only the sign is checked, which leaves open how strongly the pull is resisted.
    EXPECT_LT(sv.contentOffset().y(), 0);   // pulled past the top
    sv.simulateDragEnd();
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    sv.setBounces(false);
    sv.simulateDragBegin(QPointF(0, 100));
    // Read while the finger is still down: without bounces the offset stops at the edge at once
    // and does not need to spring back.
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    sv.simulateDragEnd();
    // The wheel scrolls within the content.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // An angle delta of -120 is one wheel notch towards the user, which moves the content down
    // from the top.
    QApplication::sendEvent(&sv, &wheel);
    EXPECT_GT(sv.contentOffset().y(), 0);
}

TEST(ScrollView, PinchZoomsWithinLimits) {
    ScrollView sv(QRectF(0, 0, 320, 480));
    ScrollRecorder rec;
    auto* image = new ImageView(QRectF(0, 0, 320, 480));
    sv.addSubview(image);
    rec.zoomView = image;
    // The view to zoom is set on the recorder before the delegate is attached and well before the
    // pinch, which needs it.
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320, 480));
    sv.setMinimumZoomScale(1);
    sv.setMaximumZoomScale(3);
    // With zoom bounce off, a pinch stops at the limits directly, so scales can be read without
    // advancing the clock.
    sv.setBouncesZoom(false);
    sv.simulatePinch(2.0);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 2.0);
    EXPECT_EQ(image->frame().size(), QSizeF(640, 960));
    EXPECT_EQ(sv.contentSize(), QSizeF(640, 960));
    // The point at the centre, (160, 240), lies at (320, 480) after doubling; less half the view,
    // that is an offset of (160, 240).
    EXPECT_EQ(sv.contentOffset(), QPointF(160, 240));   // the centre stays put
    sv.simulatePinch(5.0);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 3.0);
    // Setting the scale by code is held to the limits as well: 0.2 becomes the minimum of 1 and
    // the content size shrinks back with it.
    sv.setZoomScale(0.2);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 1.0);
    EXPECT_EQ(sv.contentSize(), QSizeF(320, 480));
    EXPECT_TRUE(rec.events.contains(QStringLiteral("zoom")));
}

TEST(ScrollView, MouseDragScrollsTheInnermostViewAndCancelsThePress) {
    // A horizontal pager inside a vertical list, a button on the pager.
    View window(QRectF(0, 0, 320, 480));
    window.show();
    auto* list = new ScrollView(QRectF(0, 0, 320, 480));
    list->setContentSize(QSizeF(320, 2000));
    window.addSubview(list);
    auto* pager = new ScrollView(QRectF(0, 0, 320, 160));
    pager->setContentSize(QSizeF(960, 160));
    pager->setPagingEnabled(true);
    list->addSubview(pager);
    auto* button = new Button(QRectF(100, 50, 120, 60));
    pager->addSubview(button);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&] { ++taps; });

    // Points are in the window: the target moves with the content it is in.
    auto send = [&](QWidget* target, QEvent::Type type, QPointF inWindow, ulong time) {
        const QPointF global = QPointF(window.mapToGlobal(QPoint(0, 0))) + inWindow;
        // Worked out anew for each event, because a drag moves the target. The press at 160 is 60
        // inside the button; once the pager has moved by 100, window x 60 is again 60 inside it.
        const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
        QMouseEvent e(type, local, inWindow, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // Times are set by hand in milliseconds so that the speed of a drag does not depend on how
        // fast the test runs.
        e.setTimestamp(time);
        QApplication::sendEvent(target, &e);
    };
    // Sideways over the button: the pager moves a page, the button is not tapped.
    send(button, QEvent::MouseButtonPress, QPointF(160, 80), 1000);
    EXPECT_TRUE(button->isHighlighted());
    send(button, QEvent::MouseMove, QPointF(140, 81), 1010);
    send(button, QEvent::MouseMove, QPointF(60, 82), 1030);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(pager->isDragging());
    // From 160 to 60 is 100 points: the distance covered before the drag was recognised is counted
    // too.
    EXPECT_DOUBLE_EQ(pager->contentOffset().x(), 100);
    send(button, QEvent::MouseButtonRelease, QPointF(40, 82), 1040);
    kit::test::advance(0.5);
    // The release came after 120 points, short of half a page, but at 20 points in 10
    // milliseconds, so the flick decides for the next page.
    EXPECT_DOUBLE_EQ(pager->contentOffset().x(), 320);
    EXPECT_EQ(taps, 0);
    EXPECT_DOUBLE_EQ(list->contentOffset().y(), 0);
    // Up and down over the pager moves the list instead.
    send(pager, QEvent::MouseButtonPress, QPointF(10, 100), 2000);
    send(pager, QEvent::MouseMove, QPointF(10, 60), 2100);
    send(pager, QEvent::MouseButtonRelease, QPointF(10, 60), 2300);
    // From 100 to 60 is 40 points. The finger then rests for 200 milliseconds before lifting.
    EXPECT_DOUBLE_EQ(list->contentOffset().y(), 40);
    // A plain click still taps.
    button->setFrame(QRectF(100 + 320, 50, 120, 60));
    send(button, QEvent::MouseButtonPress, QPointF(120, 30), 3000);
    // One point of movement between press and release must not turn the click into a drag.
    send(button, QEvent::MouseButtonRelease, QPointF(121, 30), 3050);
    EXPECT_EQ(taps, 1);
    // The wheel turns one page at a time in a pager.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pager, &wheel);
    kit::test::advance(0.5);
    // A vertical wheel turn moves this sideways pager from 320 to 640, one page exactly.
    EXPECT_DOUBLE_EQ(pager->contentOffset().x(), 640);
}
