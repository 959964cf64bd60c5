/*
 * Shows a map of 320 by 460 points with a delegate that supplies pins, then checks the projection,
 * the reuse of pin views, selection with its callout, the stacking order and the scale bar.
 * Annotations go in through the map, which asks the delegate for a view and places it by its
 * coordinate. Positions are checked by calculation and colours by rendering widgets to images.
 * Pins drop in with an animation, so tests that measure or render them first advance the test
 * clock.
 */
#include "kit/services/MapView.h"
#include "kit/services/PinAnnotationView.h"
#include "kit/testing/Testing.h"

#include <QDir>
#include <QMouseEvent>
#include <QApplication>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// A delegate as the map screens write it: reuse by identifier, colour 1 for
// the pin on the centre.
class PinDelegate : public MapViewDelegate {
public:
    Coordinate home;
    int made = 0;
    AnnotationView* viewForAnnotation(MapView& map, const PointAnnotationPtr& a) override {
        // The cast gives null both for an empty queue and for a view of another class, and either
        // way a new pin is made.
        auto* pin = qobject_cast<PinAnnotationView*>(map.dequeueReusableAnnotationView("AnnotationView"));
        if (!pin) {
            pin = new PinAnnotationView(a, "AnnotationView");
            // Counts only newly built views, which lets the tests tell reuse from creation.
            ++made;
        }
        // Set for new and reused pins alike, since a reused one still carries the colour and
        // annotation of its former place.
        pin->setPinColor(a->coordinate == home ? 1 : 0);
        pin->setAnimatesDrop(true);
        // Lifts the view by half its height so that its bottom edge, not its middle, is on the
        // coordinate: a pin 40 points high moves up by 20.
        pin->setCenterOffset(QPointF(0, -pin->frame().height() / 2));
        pin->setAnnotation(a);
        pin->setCanShowCallout(true);
        return pin;
    }
};

class MapViewTest : public ::testing::Test {
protected:
    // The delegate is in place before any test adds an annotation, so each pin comes from it. The
    // region gives 2000 m / 320 points = 6.25 m per point, the scale behind the numbers in the
    // tests.
    void SetUp() override {
        delegate.home = {30.25, 120.16};
        map.setRegion(MapRegion::fromDistances(delegate.home, 2000, 2000));
        map.setShowsScaleBar(true);
        map.setDelegate(&delegate);
        map.viewWillAppear();
    }
    // Pictures are written only if the environment names a folder; the checks do not depend on
    // them.
    void save(const QImage& image, const QString& name) {
        QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR");
        if (!dir.isEmpty()) image.save(QDir(dir).filePath(name));
    }
    // Declared before the map, which is given a pointer to it, so that it is destroyed after the
    // map.
    PinDelegate delegate;
    MapView map{QRectF(0, 0, 320, 460)};
};

TEST_F(MapViewTest, RegionFromDistancesAndProjection) {
    MapRegion r = MapRegion::fromDistances({30, 120}, 2000, 2000);
    // 2000 m are about 0.01799 degrees of latitude. At 30 degrees north a degree of longitude is
    // shorter by cos 30° = 0.866, so the same distance spans about 0.02077 degrees.
    EXPECT_NEAR(r.latitudeDelta, 2000 / 111194.93, 1e-9);
    EXPECT_NEAR(r.longitudeDelta, r.latitudeDelta / std::cos(M_PI / 6), 1e-9);

    // 2000 m east-west fill the 320 points of width (the narrower side).
    EXPECT_NEAR(map.metresPerPoint(), 2000.0 / 320, 1e-6);
    QPointF centre = map.pointForCoordinate(delegate.home);
    EXPECT_NEAR(centre.x(), 160, 1e-9);
    EXPECT_NEAR(centre.y(), 230, 1e-9);
    // 500 m at 6.25 m per point are 80 points, and y grows downwards, so a place to the north lies
    // at 230 - 80 = 150.
    Coordinate north{delegate.home.latitude + 500 / MapRegion::metresPerDegree, delegate.home.longitude};
    EXPECT_NEAR(map.pointForCoordinate(north).y(), 230 - 500 / map.metresPerPoint(), 1e-6);
    // There and back again: an off-centre point must survive the conversion in both directions.
    Coordinate back = map.coordinateForPoint(QPointF(10, 400));
    QPointF again = map.pointForCoordinate(back);
    EXPECT_NEAR(again.x(), 10, 1e-6);
    EXPECT_NEAR(again.y(), 400, 1e-6);
}

TEST_F(MapViewTest, PinsStandOnTheirPointsAndViewsAreReused) {
    auto hospital = std::make_shared<PointAnnotation>(delegate.home, "市第一医院", "解放路 1 号");
    auto shop = std::make_shared<PointAnnotation>(Coordinate{30.252, 120.163}, "药店");
    map.addAnnotation(hospital);
    map.addAnnotations({shop, hospital});   // the same one twice counts once
    EXPECT_EQ(map.annotations(), (QList<PointAnnotationPtr>{hospital, shop}));
    EXPECT_EQ(delegate.made, 2);
    kit::test::advance(0.3);   // drop animation done

    for (const auto& a : map.annotations()) {
        AnnotationView* v = map.viewForAnnotation(a);
        ASSERT_NE(v, nullptr);
        // The foot of a pin is the middle of its bottom edge, which the delegate's offset puts on
        // the coordinate.
        QPointF foot(v->frame().center().x(), v->frame().bottom());
        QPointF p = map.pointForCoordinate(a->coordinate);
        EXPECT_NEAR(foot.x(), p.x(), 1e-6);
        EXPECT_NEAR(foot.y(), p.y(), 1e-6);
    }

    // Kept for comparison by address: the removed view must wait in the reuse queue and come back
    // for the next annotation, so no third one is made.
    AnnotationView* shopView = map.viewForAnnotation(shop);
    map.removeAnnotations({shop});
    EXPECT_EQ(map.annotations(), QList<PointAnnotationPtr>{hospital});
    EXPECT_EQ(map.viewForAnnotation(shop), nullptr);
    auto bank = std::make_shared<PointAnnotation>(Coordinate{30.249, 120.158}, "银行");
    map.addAnnotation(bank);
    EXPECT_EQ(map.viewForAnnotation(bank), shopView);   // taken from the reuse queue
    EXPECT_EQ(delegate.made, 2);
    EXPECT_EQ(shopView->annotation(), bank);
    map.removeAnnotation(bank);
    map.removeAnnotation(bank);   // not there any more: nothing happens
    EXPECT_EQ(map.annotations().size(), 1);
}

TEST_F(MapViewTest, PinColoursDifferAndTheSelectedPinShowsItsCallout) {
    auto hospital = std::make_shared<PointAnnotation>(delegate.home, "市第一医院", "解放路 1 号");
    auto shop = std::make_shared<PointAnnotation>(Coordinate{30.2535, 120.1635}, "药店");
    map.addAnnotations({hospital, shop});
    kit::test::advance(0.3);
    auto* home = qobject_cast<PinAnnotationView*>(map.viewForAnnotation(hospital));
    auto* other = qobject_cast<PinAnnotationView*>(map.viewForAnnotation(shop));
    ASSERT_TRUE(home && other);
    EXPECT_EQ(home->pinColor(), 1);
    EXPECT_EQ(other->pinColor(), 0);
    // A spot inside the pin's head, at half the width. Each pin is rendered by itself, so the map
    // and the other pin cannot affect the colour.
    QPoint head(int(PinAnnotationView::pinWidth / 2), int(PinAnnotationView::pinWidth * 0.38 + 1));
    QColor a = home->grab().toImage().pixelColor(head);
    QColor b = other->grab().toImage().pixelColor(head);
    EXPECT_EQ(a, PinAnnotationView::colorFor(1));
    EXPECT_EQ(b, PinAnnotationView::colorFor(0));
    EXPECT_NE(a, b);

    // A tap on the hospital's pin selects it: the callout shows both texts
    // right above the pin.
    QPointF inside(home->width() / 2.0, 8);
    QMouseEvent press(QEvent::MouseButtonPress, inside, home->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, home->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Both events go straight to the pin and are handled before the calls return, so the selection
    // can be checked without waiting.
    QApplication::sendEvent(home, &press);
    QApplication::sendEvent(home, &release);
    EXPECT_EQ(map.selectedAnnotation(), hospital);
    CalloutView* callout = map.calloutView();
    ASSERT_FALSE(callout->isHidden());
    EXPECT_EQ(callout->title(), QStringLiteral("市第一医院"));
    EXPECT_EQ(callout->subtitle(), QStringLiteral("解放路 1 号"));
    EXPECT_NEAR(callout->frame().bottom(), home->frame().top(), 1e-6);
    EXPECT_NEAR(callout->frame().center().x(), home->frame().center().x(), 1e-6);
    save(map.grab().toImage(), "map_view_callout.png");

    // Selecting another one moves the callout; removing it hides the callout.
    map.selectAnnotation(shop);
    EXPECT_EQ(callout->title(), QStringLiteral("药店"));
    // This annotation was made without a second text, so the hospital's must not stay behind in
    // the shared callout.
    EXPECT_TRUE(callout->subtitle().isEmpty());
    map.removeAnnotation(shop);
    EXPECT_TRUE(callout->isHidden());
    EXPECT_EQ(map.selectedAnnotation(), nullptr);
}

TEST_F(MapViewTest, TheCalloutStaysOverEveryPin) {
    // A pin standing where the hospital's callout will show, another added
    // after the callout shows (made by the delegate, or taken back from the
    // reuse queue), and a move of the map: the callout is drawn over all.
    auto hospital = std::make_shared<PointAnnotation>(delegate.home, "市第一医院", "解放路 1 号");
    // 30 points at 6.25 m are 187.5 m, turned into degrees below to place the other pins that far
    // north of the hospital.
    const double metresUp = 30 * map.metresPerPoint();   // the callout's body, above the pin
    const Coordinate underCallout{delegate.home.latitude + metresUp / MapRegion::metresPerDegree,
                                  delegate.home.longitude};
    auto before = std::make_shared<PointAnnotation>(underCallout, "药店");
    // One pin exists before the selection and the other comes after it, so both orders of stacking
    // are covered.
    map.addAnnotations({hospital, before});
    kit::test::advance(0.3);
    map.selectAnnotation(hospital);
    auto after = std::make_shared<PointAnnotation>(underCallout, "银行");
    map.addAnnotation(after);
    map.removeAnnotation(after);
    map.addAnnotation(after);   // the same view again, from the reuse queue
    map.setCenterCoordinate(delegate.home);
    kit::test::advance(0.3);

    CalloutView* callout = map.calloutView();
    ASSERT_FALSE(callout->isHidden());
    const QList<QWidget*> order = map.subviews();
    EXPECT_EQ(order.last(), callout) << "the callout is the top subview";
    const QImage shot = map.grab().toImage();
    save(shot, "map_view_callout_over_pins.png");
    // The pins' heads lie inside the callout's bubble, where no pin colour
    // may show.
    AnnotationView* covered = map.viewForAnnotation(after);
    ASSERT_NE(covered, nullptr);
    // Trimmed by two points at the edges and by the arrow's height at the bottom, so that only the
    // inside of the bubble is examined.
    const QRect bubble = callout->geometry().adjusted(2, 2, -2, -int(CalloutView::arrowHeight) - 2);
    // Without an overlap, finding no pin colour would prove nothing.
    ASSERT_TRUE(bubble.intersects(covered->geometry()));
    int pinPixels = 0;
    for (int x = bubble.left(); x <= bubble.right(); ++x)
        for (int y = bubble.top(); y <= bubble.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // Adds 1 for a clearly red pixel: (200, 50, 50) counts, while white fails on green and
            // blue.
            pinPixels += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_EQ(pinPixels, 0);
}

TEST_F(MapViewTest, ScaleBarIsDrawnOnlyWhenSwitchedOn) {
    // 96 points at 6.25 m per point span 600 m; the round length 500 fits, as it takes 80 points.
    EXPECT_EQ(MapView::scaleBarMetres(2000.0 / 320, 96), 500);
    EXPECT_EQ(MapView::scaleBarLabel(500), QStringLiteral("500米"));
    EXPECT_EQ(MapView::scaleBarLabel(2000), QStringLiteral("2公里"));
    QImage with = map.grab().toImage();
    map.setShowsScaleBar(false);
    QImage without = map.grab().toImage();
    save(with, "map_view_scale_bar.png");
    // The bar must change the lower left corner, while the patch in the middle has to stay the
    // same, so the switch affects nothing there.
    QRect corner(0, 460 - 40, 120, 40);
    EXPECT_NE(with.copy(corner), without.copy(corner));
    QRect middle(140, 200, 40, 40);
    EXPECT_EQ(with.copy(middle), without.copy(middle));
}

TEST_F(MapViewTest, AppearanceHooksAndRecentringMovePins) {
    auto shop = std::make_shared<PointAnnotation>(Coordinate{30.252, 120.163}, "药店");
    map.addAnnotation(shop);
    kit::test::advance(0.3);
    QRectF before = map.viewForAnnotation(shop)->frame();
    // Centring on the pin's own coordinate must bring it to x = 160, half the width, and does so
    // within the call: the clock is not advanced again.
    map.setCenterCoordinate({30.252, 120.163});
    QRectF after = map.viewForAnnotation(shop)->frame();
    EXPECT_NEAR(after.center().x(), 160, 1e-6);
    EXPECT_NE(before, after);
    // The set-up has already announced the appearance, so the flag starts out true.
    EXPECT_TRUE(map.isAppeared());
    map.viewWillDisappear();
    EXPECT_FALSE(map.isAppeared());
}

} // namespace
