/*
 * Turns a tap on the body picture into a body-part id. Four tables, one for each pairing of sex
 * and side, are built on first use and then shared; locate() gets one from regions() and tests its
 * rectangles in turn with pointInRect(). The tables hold unscaled page points, so the caller's
 * factor k comes in only at the comparison.
 */
#include "BodyMapRegion.h"

namespace triage {

namespace {

using Region = BodyMapRegion::Region;

// Head, neck, the trunk from the front, the legs and both arms.
QList<Region> maleFront() {
    // The arms are one id with two rectangles, flush with the trunk: 65 to 125 and 195 to 255
    // around its 125 to 195.
    return {{QStringLiteral("1"), {QRectF(128, 20, 60, 40)}},
            {QStringLiteral("2"), {QRectF(128, 60, 60, 30)}},
            {QStringLiteral("3"), {QRectF(125, 90, 70, 60)}},
            {QStringLiteral("4"), {QRectF(125, 150, 70, 60)}},
            {QStringLiteral("7"), {QRectF(125, 210, 70, 30)}},
            {QStringLiteral("12"), {QRectF(125, 240, 70, 140)}},
            {QStringLiteral("11"), {QRectF(65, 90, 60, 170), QRectF(195, 90, 60, 170)}}};
}

QList<Region> maleBack() {
    return {{QStringLiteral("1"), {QRectF(128, 20, 60, 40)}},
            {QStringLiteral("2"), {QRectF(128, 60, 60, 30)}},
            {QStringLiteral("9"), {QRectF(125, 90, 70, 100)}},
            {QStringLiteral("8"), {QRectF(125, 190, 70, 50)}},
            {QStringLiteral("12"), {QRectF(125, 240, 70, 140)}},
            {QStringLiteral("11"), {QRectF(65, 90, 60, 170), QRectF(195, 90, 60, 170)}}};
}

QList<Region> femaleFront() {
    return {{QStringLiteral("1"), {QRectF(125, 20, 60, 40)}},
            {QStringLiteral("2"), {QRectF(125, 60, 60, 30)}},
            {QStringLiteral("3"), {QRectF(120, 90, 70, 60)}},
            {QStringLiteral("4"), {QRectF(120, 150, 70, 40)}},
            {QStringLiteral("7"), {QRectF(120, 190, 70, 30)}},
            {QStringLiteral("12"), {QRectF(120, 220, 70, 140)}},
            {QStringLiteral("11"), {QRectF(70, 90, 50, 170), QRectF(190, 90, 50, 170)}}};
}

QList<Region> femaleBack() {
    return {{QStringLiteral("1"), {QRectF(125, 20, 60, 40)}},
            {QStringLiteral("2"), {QRectF(125, 60, 60, 30)}},
            {QStringLiteral("9"), {QRectF(120, 90, 70, 100)}},
            {QStringLiteral("8"), {QRectF(120, 190, 70, 30)}},
            {QStringLiteral("12"), {QRectF(120, 220, 70, 140)}},
            {QStringLiteral("11"), {QRectF(70, 90, 50, 170), QRectF(190, 90, 50, 170)}}};
}

} // namespace

const QList<Region>& BodyMapRegion::regions(unsigned sex, bool front) {
    static const QList<Region> tables[4] = {maleFront(), maleBack(), femaleFront(), femaleBack()};
    // The index depends on the order of the list above: the female back is 2 + 1 = 3.
    const int male = sex == TriageSexMale ? 0 : 2;
    return tables[male + (front ? 0 : 1)];
}

double BodyMapRegion::scaleForScreenHeight(double height) { return height == 568 ? 1.0 : 0.8018018007278442; }

bool BodyMapRegion::pointInRect(const QPointF& p, const QRectF& r, double k) {
    // With k about 0.8018, a rectangle from 90 to 150 covers roughly 72.2 to 120.3, so a tap at y
    // = 125 falls to the one below it.
    return r.x() < p.x() && p.x() < r.x() + r.width() && r.y() * k < p.y() && p.y() < (r.y() + r.height()) * k;
}

QString BodyMapRegion::locate(const QPointF& point, unsigned sex, bool front, double k) {
    for (const Region& region : regions(sex, front))
        for (const QRectF& rect : region.rects)
            if (pointInRect(point, rect, k)) return region.partId;
    // A tap exactly on a shared edge ends here too: at k = 1 and y = 60, ids 1 and 2 both refuse
    // it.
    return {};
}

} // namespace triage
