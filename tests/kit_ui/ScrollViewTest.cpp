#include "kit/testing/Testing.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kit;

namespace {
struct Recorder : ScrollViewDelegate {
    QStringList events;
    QWidget* zoomView = nullptr;
    ScrollView* scroll = nullptr;
    void scrollViewDidScroll(ScrollView*) override {
        if (events.isEmpty() || events.last() != QLatin1String("scroll")) events << QStringLiteral("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView* s) override {
        events << QStringLiteral("begin-drag");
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
    Recorder rec;
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320, 2000));
    sv.setContentOffset(QPointF(0, 600), true);
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    kit::test::advance(0.15);
    EXPECT_GT(sv.contentOffset().y(), 0);
    EXPECT_LT(sv.contentOffset().y(), 600);
    EXPECT_FALSE(rec.events.contains(QStringLiteral("end-animation")));
    kit::test::advance(0.2);
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 600);
    EXPECT_EQ(rec.events, (QStringList{QStringLiteral("scroll"), QStringLiteral("end-animation")}));
    EXPECT_FALSE(sv.isScrollAnimating());
    // Subviews live in the content and move with it.
    auto* child = new View(QRectF(0, 700, 10, 10));
    sv.addSubview(child);
    EXPECT_EQ(child->mapTo(&sv, QPoint(0, 0)), QPoint(0, 100));
}

TEST(ScrollView, DragDecelerationAndPaging) {
    ScrollView sv(QRectF(0, 0, 320, 200));
    Recorder rec;
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320 * 4, 200));
    sv.setPagingEnabled(true);
    // A short slow drag to the left: back to page 0 after a deceleration.
    sv.simulateDrag(QPointF(-100, 0));
    EXPECT_FALSE(sv.isDragging());
    EXPECT_TRUE(sv.isDecelerating());
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().x(), 0);
    // A flick moves one page.
    sv.simulateDrag(QPointF(-60, 0), QPointF(-800, 0));
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().x(), 320);
    EXPECT_EQ(rec.events.mid(rec.events.size() - 5),
              (QStringList{QStringLiteral("begin-drag"), QStringLiteral("scroll"), QStringLiteral("end-drag+decelerate"),
                           QStringLiteral("scroll"), QStringLiteral("end-decelerating")}));
    // Finger held: tracking; scroll disabled: nothing moves.
    sv.simulateDragBegin(QPointF(-10, 0));
    EXPECT_TRUE(sv.isTracking());
    sv.simulateDragEnd();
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
    EXPECT_LT(sv.contentOffset().y(), 0);   // pulled past the top
    sv.simulateDragEnd();
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    sv.setBounces(false);
    sv.simulateDragBegin(QPointF(0, 100));
    EXPECT_DOUBLE_EQ(sv.contentOffset().y(), 0);
    sv.simulateDragEnd();
    // The wheel scrolls within the content.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&sv, &wheel);
    EXPECT_GT(sv.contentOffset().y(), 0);
}

TEST(ScrollView, PinchZoomsWithinLimits) {
    ScrollView sv(QRectF(0, 0, 320, 480));
    Recorder rec;
    auto* image = new ImageView(QRectF(0, 0, 320, 480));
    sv.addSubview(image);
    rec.zoomView = image;
    sv.setDelegate(&rec);
    sv.setContentSize(QSizeF(320, 480));
    sv.setMinimumZoomScale(1);
    sv.setMaximumZoomScale(3);
    sv.setBouncesZoom(false);
    sv.simulatePinch(2.0);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 2.0);
    EXPECT_EQ(image->frame().size(), QSizeF(640, 960));
    EXPECT_EQ(sv.contentSize(), QSizeF(640, 960));
    EXPECT_EQ(sv.contentOffset(), QPointF(160, 240));   // the centre stays put
    sv.simulatePinch(5.0);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 3.0);
    sv.setZoomScale(0.2);
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 1.0);
    EXPECT_EQ(sv.contentSize(), QSizeF(320, 480));
    EXPECT_TRUE(rec.events.contains(QStringLiteral("zoom")));
}
