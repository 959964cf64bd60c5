/*
 * Checks that rounding touches only the requested corners, first on the mask path itself and then
 * on the pixels of a view drawn with it.
 */
#include "ui/ViewRoundify.h"

#include "kit/ui/View.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(ViewRoundify, OnlyTheChosenCornersAreRounded) {
    kit::View panel(QRectF(0, 0, 100, 60));
    const QPainterPath top = ViewRoundify::maskForRoundedCorners(&panel, RectCornerTopLeft | RectCornerTopRight,
                                                                 QSizeF(10, 10));
    EXPECT_EQ(top.boundingRect(), QRectF(0, 0, 100, 60));
    // The arc's centre is (10, 10), about 13.4 from this point and so beyond the radius of 10.
    EXPECT_FALSE(top.contains(QPointF(0.5, 0.5)));     // rounded away
    EXPECT_FALSE(top.contains(QPointF(99.5, 0.5)));
    EXPECT_TRUE(top.contains(QPointF(0.5, 59.5)));     // square bottom corners
    EXPECT_TRUE(top.contains(QPointF(99.5, 59.5)));

    panel.setBackgroundColor(Qt::blue);
    ViewRoundify::addRoundedCorners(&panel, RectCornerBottomLeft, QSizeF(12, 12));
    EXPECT_TRUE(panel.clipsToBounds());
    const QImage img = panel.grab().toImage();
    // Transparent, as the pixel lies outside the 12-point arc.
    EXPECT_EQ(img.pixelColor(1, 58).alpha(), 0);
    EXPECT_EQ(img.pixelColor(98, 58), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::blue));
}
