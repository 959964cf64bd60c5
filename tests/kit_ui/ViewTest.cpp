/*
 * Exercises the view base class through its public calls, from frames and layout to subview order,
 * painting and animation. Each test builds its own views and reads the result back through getters
 * or a grabbed image. Layout requests and animation endings are deferred, so the tests drain the
 * main queue or advance the test clock before checking them.
 */
#include "kit/ui/View.h"
#include "kit/testing/Testing.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kit;

TEST(View, FrameKeepsFractionsAndLayoutRunsOnResize) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    } v;
    v.setFrame(QRectF(0.5, 10, 106.67, 44));
    EXPECT_EQ(v.frame(), QRectF(0.5, 10, 106.67, 44));
    // The left edge 0.5 rounds to 1 and the right edge 107.17 to 107, leaving a width of 106;
    // rounding 106.67 itself would give 107.
    EXPECT_EQ(v.geometry(), QRect(1, 10, 106, 44));   // rounded edges, not rounded size
    EXPECT_EQ(v.layouts, 1);
    v.setFrame(QRectF(5, 5, 106.67, 44));             // a move is no relayout
    EXPECT_EQ(v.layouts, 1);
    // Two requests before the queue drains merge into one pass, so the count goes from 1 to 2, not
    // 3.
    v.setNeedsLayout();
    v.setNeedsLayout();
    kit::test::drainMain();
    EXPECT_EQ(v.layouts, 2);
}

TEST(View, SubviewOrderTagsAndRemoval) {
    View root(QRectF(0, 0, 100, 100));
    auto* a = new View(QRectF(0, 0, 10, 10));
    auto* b = new View(QRectF(0, 0, 10, 10));
    auto* c = new View(QRectF(0, 0, 10, 10));
    c->setTag(100);
    root.addSubview(a);
    root.addSubview(b);
    b->addSubview(c);
    EXPECT_EQ(root.subviews(), (QList<QWidget*>{a, b}));
    root.bringSubviewToFront(a);
    EXPECT_EQ(root.subviews(), (QList<QWidget*>{b, a}));
    root.sendSubviewToBack(a);
    EXPECT_EQ(root.viewWithTag(100), c);
    EXPECT_EQ(root.viewWithTag(7), nullptr);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(root.viewWithTag(100), nullptr);
    // Once removed, c has no parent to delete it.
    delete c;
}

TEST(View, PaintsBackgroundCornerAndBorder) {
    View v(QRectF(0, 0, 40, 40));
    v.setBackgroundColor(rgb(225, 87, 133));
    v.setCornerRadius(10);
    v.setBorderWidth(2);
    v.setBorderColor(Qt::black);
    QImage img = v.grab().toImage();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(225, 87, 133));
    EXPECT_EQ(img.pixelColor(20, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);   // rounded corner left empty
}

TEST(View, AnimationAppliesAtOnceAndCompletesAfterItsDuration) {
    View v(QRectF(0, 0, 10, 10));
    bool done = false;
    View::animate(0.3, [&] { v.setAlpha(0); }, [&](bool finished) { done = finished; });
    EXPECT_DOUBLE_EQ(v.alpha(), 0.0);
    kit::test::advance(0.29);
    EXPECT_FALSE(done);
    kit::test::advance(0.01);
    EXPECT_TRUE(done);
}
