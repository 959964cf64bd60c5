/*
 * Traces a view's outline clockwise as a painter path for callers that need the shape, and
 * separately rounds and clips the view itself through its own corner settings, without using that
 * path.
 */
#include "ViewRoundify.h"

#include "kit/ui/View.h"

#include <algorithm>

namespace ui {

QPainterPath ViewRoundify::maskForRoundedCorners(const kit::View* view, int corners, const QSizeF& radii) {
    QPainterPath path;
    if (!view) return path;
    const QRectF r = view->bounds();
    // Half the side is the limit, so opposite corners cannot overlap: a radius of 30 on a view 40
    // wide becomes 20. Negative radii become 0, which makes the corner square.
    const double rx = std::clamp(radii.width(), 0.0, r.width() / 2);
    const double ry = std::clamp(radii.height(), 0.0, r.height() / 2);
    auto rounded = [&](int bit) { return (corners & bit) && rx > 0 && ry > 0; };
    path.moveTo(r.left() + (rounded(RectCornerTopLeft) ? rx : 0), r.top());
    if (rounded(RectCornerTopRight)) {
        path.lineTo(r.right() - rx, r.top());
        // Qt counts angles counter-clockwise from three o'clock, so starting at 90 and sweeping
        // -90 runs clockwise from the top edge to the right edge.
        path.arcTo(QRectF(r.right() - 2 * rx, r.top(), 2 * rx, 2 * ry), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (rounded(RectCornerBottomRight)) {
        path.lineTo(r.right(), r.bottom() - ry);
        path.arcTo(QRectF(r.right() - 2 * rx, r.bottom() - 2 * ry, 2 * rx, 2 * ry), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (rounded(RectCornerBottomLeft)) {
        path.lineTo(r.left() + rx, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * ry, 2 * rx, 2 * ry), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    if (rounded(RectCornerTopLeft)) {
        path.lineTo(r.left(), r.top() + ry);
        path.arcTo(QRectF(r.left(), r.top(), 2 * rx, 2 * ry), 180, -90);
    } else {
        path.lineTo(r.topLeft());
    }
    path.closeSubpath();
    return path;
}

void ViewRoundify::addRoundedCorners(kit::View* view, int corners, const QSizeF& radii) {
    if (!view) return;
    // The view takes a single radius, so 8 by 12 rounds by 8. The mask drops bits that name no
    // corner.
    view->setRoundedCorners(corners & RectCornerAllCorners, std::min(radii.width(), radii.height()));
    view->setClipsToBounds(true);
}

} // namespace ui
