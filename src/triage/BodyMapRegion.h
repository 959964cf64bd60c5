#pragma once
// The tap regions of the body pictures: for each sex and side, a body-part
// id and its rectangles in points of the picture's page (origin at its top
// left), laid out for the 444-point page of a 568-point screen. The regions
// of different ids do not overlap.
//
// On another screen height the page is shorter and the picture scaled, so a
// rectangle's vertical bounds are multiplied by k (356 / 444); the
// horizontal ones never are.

#include "TriageValues.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace triage {

class BodyMapRegion {
public:
    struct Region {
        QString partId;
        QList<QRectF> rects;
    };

    // The regions of the male tables for sex 1, the female ones otherwise.
    static const QList<Region>& regions(unsigned sex, bool front);
    // 1 for a screen exactly 568 points high, else 0.8018018007278442.
    static double scaleForScreenHeight(double height);
    // Open bounds on both axes; only the vertical ones scaled by k.
    static bool pointInRect(const QPointF& point, const QRectF& rect, double k);
    // The id of the first region holding the point; empty when none does.
    static QString locate(const QPointF& point, unsigned sex, bool front, double k);
};

} // namespace triage
