#pragma once
// Rounded corners on chosen corners of a view (the doctor pages' panels).

#include <QPainterPath>
#include <QSizeF>

namespace kit {
class View;
}

namespace ui {

// Corners as a set of bits.
enum RectCorner {
    RectCornerTopLeft = 1,
    RectCornerTopRight = 2,
    RectCornerBottomLeft = 4,
    RectCornerBottomRight = 8,
    RectCornerAllCorners = 15,
};

class ViewRoundify {
public:
    // The view's bounds as a rectangle with only `corners` rounded by `radii`.
    static QPainterPath maskForRoundedCorners(const kit::View* view, int corners, const QSizeF& radii);
    // Clips the view to that shape.
    static void addRoundedCorners(kit::View* view, int corners, const QSizeF& radii);
};

} // namespace ui
