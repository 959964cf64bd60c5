// The body map's tap regions: which part a point of the picture's page
// picks on both screen heights, on region edges and between regions.

#include "triage/BodyMapRegion.h"

#include <gtest/gtest.h>

using triage::BodyMapRegion;

namespace {

// Factor for the vertical bounds on the shorter screen. The last test compares it with
// scaleForScreenHeight() by exact equality, so every digit counts.
constexpr double kShort = 0.8018018007278442;

struct Point {
    const char* what;
    unsigned sex;
    bool front;
    double k;
    QPointF point;
    const char* part;   // "" for none
};

} // namespace

// Several rows share a point so that a single input decides the result: (150, 200) gives "4" on
// the male front, "7" on the female front and "8" on the female back. Likewise (150, 50) at kShort
// is already the neck, because the head's lower bound 60 becomes 60 * 0.8018 = 48.11.
TEST(BodyMapRegion, PicksThePartUnderThePointOnBothScreenHeights) {
    const Point points[] = {
        {"male head", 1, true, 1, {158, 40}, "1"},
        {"male neck", 1, true, 1, {158, 75}, "2"},
        {"male chest", 1, true, 1, {160, 120}, "3"},
        {"male belly", 1, true, 1, {160, 190}, "4"},
        {"male pelvis", 1, true, 1, {160, 225}, "7"},
        {"male legs", 1, true, 1, {140, 300}, "12"},
        {"male left arm", 1, true, 1, {100, 170}, "11"},
        {"male right arm", 1, true, 1, {220, 170}, "11"},
        {"male back, upper", 1, false, 1, {160, 120}, "9"},
        {"male back, lower", 1, false, 1, {160, 220}, "8"},
        {"female belly ends at 190", 2, true, 1, {150, 200}, "7"},
        {"the same point on the male picture", 1, true, 1, {150, 200}, "4"},
        {"female back, lower", 2, false, 1, {150, 200}, "8"},
        {"female legs start at 220", 2, true, 1, {150, 225}, "12"},
        {"female arm is narrower", 2, true, 1, {68, 150}, ""},
        {"male arm at the same point", 1, true, 1, {68, 150}, "11"},
        {"any sex but 1 reads the female tables", 0, true, 1, {150, 200}, "7"},
        // Open bounds: the border between two regions picks neither.
        {"border of head and neck", 1, true, 1, {150, 60}, ""},
        {"left edge of the head", 1, true, 1, {128, 40}, ""},
        {"border of arm and chest", 1, true, 1, {125, 120}, ""},
        {"outside every region", 1, true, 1, {20, 400}, ""},
        {"below the feet", 1, true, 1, {160, 381}, ""},
        // Shorter screen: vertical bounds times k, horizontal ones as they are.
        {"short: head ends at 48.11", 1, true, kShort, {150, 50}, "2"},
        {"short: head", 1, true, kShort, {150, 30}, "1"},
        {"short: above the head", 1, true, kShort, {150, 16}, ""},
        {"short: legs end at 304.7", 1, true, kShort, {140, 305}, ""},
        {"short: legs", 1, true, kShort, {140, 304}, "12"},
        {"short: arm, x not scaled", 1, true, kShort, {66, 100}, "11"},
        {"short: border of chest and belly (150 k)", 1, true, kShort, {160, 150 * kShort}, ""},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        // Qt compares a null QString equal to an empty one, so a row with "" accepts either form
        // of "no part".
        EXPECT_EQ(BodyMapRegion::locate(p.point, p.sex, p.front, p.k), QString::fromLatin1(p.part));
    }
}

TEST(BodyMapRegion, RegionsOfAPictureDoNotOverlapAndEveryIdHasItsShape) {
    for (unsigned sex : {1u, 2u}) {
        for (bool front : {true, false}) {
            const auto& regions = BodyMapRegion::regions(sex, front);
            // The front rows above name seven ids (1, 2, 3, 4, 7, 11, 12); a back picture has one
            // region fewer.
            EXPECT_EQ(regions.size(), 7 - (front ? 0 : 1));
            for (int i = 0; i < regions.size(); ++i) {
                // Part 11 is the arms: one id with a rectangle on each side of the body.
                EXPECT_EQ(regions[i].rects.size(), regions[i].partId == QLatin1String("11") ? 2 : 1);
                // Starting at i + 1 compares each pair of regions once and leaves out a region's
                // own rectangles. QRectF::intersects is false for rectangles that only share an
                // edge, so adjoining regions pass.
                for (int j = i + 1; j < regions.size(); ++j)
                    for (const QRectF& a : regions[i].rects)
                        for (const QRectF& b : regions[j].rects)
                            EXPECT_FALSE(a.intersects(b)) << regions[i].partId.toStdString() << " and "
                                                          << regions[j].partId.toStdString();
            }
        }
    }
}

// Height 667 is taller than 568 and still gets the short factor, so a rule of "at least 568" would
// fail here.
TEST(BodyMapRegion, ScaleIsOneOnlyForTheTallScreen) {
    EXPECT_EQ(BodyMapRegion::scaleForScreenHeight(568), 1.0);
    EXPECT_EQ(BodyMapRegion::scaleForScreenHeight(480), kShort);
    EXPECT_EQ(BodyMapRegion::scaleForScreenHeight(667), kShort);
}
