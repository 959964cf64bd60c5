// The map page (S10013) and the nearby-places page (S10015) from the hospital
// menu against the sandbox: the hospital's pin and callout, the region around
// it, the keyword searches through the map kit's nearby search (its
// /map/nearby service), the worker's ten attempts on the clock, and what a
// failed, refused or abandoned search leaves behind.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "home/AroundCompanyViewController.h"
#include "home/Hospital.h"
#include "home/MapNavigationViewController.h"
#include "home/NearbySearchWorker.h"

#include "ui/MixProgressHUD.h"

#include "kit/services/CalloutView.h"
#include "kit/services/MapRegion.h"
#include "kit/services/MapView.h"
#include "kit/services/NearbySearch.h"
#include "kit/services/PinAnnotationView.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"

#include <QUrlQuery>

namespace {

const QString kNearby = QStringLiteral("/map/nearby");
const QString kTimeout = QStringLiteral("地图搜索超时");
// The first campus, as the sandbox seeds it.
const kit::Coordinate kHubin{30.274085, 120.155070};

class MapPagesRoadTest : public apptest::ScreenTest {
protected:
    void SetUp() override {
        kit::NearbySearch::resetForTesting();
        apptest::ScreenTest::SetUp();
    }
    void TearDown() override {
        kit::NearbySearch::resetForTesting();
        apptest::ScreenTest::TearDown();
    }

    // From the home page's tile to the hospital menu, then to `row`.
    void openFromMenu(const QString& row) {
        ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
        ASSERT_TRUE(tap("医院导航"));
        advance(0.5);
        ASSERT_EQ(topPageId(), "S10006");
        ASSERT_TRUE(tap(row));
        advance(0.5);
    }
    home::AroundCompanyViewController* nearby() const { return screenAs<home::AroundCompanyViewController>(); }
    // The place pins' titles, the hospital's left out.
    QStringList places() const {
        QStringList titles;
        home::AroundCompanyViewController* page = nearby();
        if (!page || !page->mapView()) return titles;
        for (const auto& a : page->mapView()->annotations())
            if (a != page->item()) titles << a->title;
        return titles;
    }
    QStringList keywordsAsked() const {
        QStringList words;
        for (const QVariant& r : requests(kNearby))
            words << QUrlQuery(r.toMap().value(QStringLiteral("query")).toString()).queryItemValue(QStringLiteral("keyword"));
        return words;
    }
    // Waits until the sandbox answered `count` searches and the page showed the last.
    bool searched(int count, int pins) {
        return waitUntil([&] { return requests(kNearby).size() >= count && places().size() == pins; });
    }
    int pinColourOf(const kit::PointAnnotationPtr& a) const {
        auto* pin = qobject_cast<kit::PinAnnotationView*>(topMap()->viewForAnnotation(a));
        return pin ? pin->pinColor() : -1;
    }
    kit::MapView* topMap() const {
        if (auto* page = qobject_cast<home::HospitalMapViewController*>(topScreen())) return page->mapView();
        return nullptr;
    }
    // The worker's attempts, one 3 s pause at a time.
    void pauses(int count) {
        for (int i = 0; i < count; ++i) advance(home::NearbySearchWorker::kPause);
    }
};

} // namespace

TEST_F(MapPagesRoadTest, TheMapShowsTheHospitalsPinWithItsNameAndAddressAndResetsTheRegionOnReturn) {
    openFromMenu("地图导航");
    ASSERT_EQ(topPageId(), "S10013");
    auto* page = screenAs<home::MapNavigationViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(title(), "地图导航");
    kit::MapView* map = page->mapView();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->frame(), QRectF(0, 64, 320, 568 - 64));
    EXPECT_TRUE(map->showsScaleBar());
    EXPECT_EQ(map->region().centre, kHubin);
    EXPECT_NEAR(map->region().latitudeDelta * kit::MapRegion::metresPerDegree, 2000, 1);

    // The pin stands on the hospital, in the hospital's colour; its callout
    // gives the name and the address.
    ASSERT_TRUE(page->item());
    EXPECT_EQ(map->annotations(), QList<kit::PointAnnotationPtr>{page->item()});
    EXPECT_EQ(page->item()->coordinate, kHubin);
    EXPECT_EQ(pinColourOf(page->item()), kit::PinAnnotationView::Green);
    auto* pin = map->viewForAnnotation(page->item());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->centerOffset(), QPointF(0, -pin->frame().height() / 2));
    ASSERT_TRUE(kit::test::tap(pin));
    ASSERT_TRUE(map->calloutView()->isVisible());
    EXPECT_EQ(map->calloutView()->title(), "澄川市栎园妇幼医院湖滨院区");
    EXPECT_EQ(map->calloutView()->subtitle(), "澄川市湖滨区保健路 58 号");
    advance(0.5);
    screenshot("S10013-map");

    // Another pin somewhere else keeps the places' colour.
    auto elsewhere = std::make_shared<kit::PointAnnotation>(kit::Coordinate{30.275, 120.156}, "别处");
    map->addAnnotation(elsewhere);
    EXPECT_EQ(pinColourOf(elsewhere), kit::PinAnnotationView::Red);
    map->removeAnnotation(elsewhere);

    // Panned away, left and opened again: the region and the pin come back.
    map->setCenterCoordinate({30.3, 120.2});
    goBack();
    EXPECT_EQ(page->item(), nullptr);
    EXPECT_TRUE(map->annotations().isEmpty());
    ASSERT_TRUE(tap("地图导航"));
    advance(0.5);
    ASSERT_EQ(topScreen(), page);
    EXPECT_EQ(map->region().centre, kHubin);
    ASSERT_TRUE(page->item());
    EXPECT_EQ(map->annotations().size(), 1);
}

TEST_F(MapPagesRoadTest, WithoutAHospitalTheMapCentresOnZeroWithAnUntitledPin) {
    open("S10013");
    auto* page = screenAs<home::MapNavigationViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mapView()->region().centre, kit::Coordinate{});
    ASSERT_TRUE(page->item());
    EXPECT_TRUE(page->item()->title.isEmpty());
}

TEST_F(MapPagesRoadTest, KeywordsShowTheirPlacesBesideTheHospitalAndEachVisitStartsWithPharmacies) {
    openFromMenu("周边导航");
    ASSERT_EQ(topPageId(), "S10015");
    home::AroundCompanyViewController* page = nearby();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(title(), "周边导航");
    EXPECT_TRUE(progressHistory().contains("正在搜索..."));
    // The bar lies over the map's bottom 44 points, four keywords across.
    EXPECT_EQ(page->toolView()->frame(), QRectF(0, 568 - 44, 320, 44));
    // The map's scale bar stays clear of the keyword bar, in view.
    const QRectF scale = page->mapView()->scaleBarRect().translated(page->mapView()->frame().topLeft());
    EXPECT_FALSE(scale.isEmpty());
    EXPECT_LE(scale.bottom(), page->toolView()->frame().top());
    EXPECT_GE(scale.top(), page->mapView()->frame().top());
    for (const QString& word : home::AroundCompanyViewController::keywords()) EXPECT_TRUE(seesText(word));

    // Pharmacies within 1000 m (the seed has one further away).
    ASSERT_TRUE(searched(1, 4));
    EXPECT_EQ(keywordsAsked(), QStringList{"药店"});
    const QUrlQuery asked(requests(kNearby).value(0).toMap().value("query").toString());
    EXPECT_DOUBLE_EQ(asked.queryItemValue("lat").toDouble(), kHubin.latitude);
    EXPECT_DOUBLE_EQ(asked.queryItemValue("lng").toDouble(), kHubin.longitude);
    EXPECT_EQ(asked.queryItemValue("radius"), "1000");
    EXPECT_EQ(asked.queryItemValue("page"), "0");
    EXPECT_TRUE(places().contains("康和大药房（湖滨店）"));
    EXPECT_FALSE(places().contains("远郊平价药店"));
    EXPECT_FALSE(progressShows());
    ASSERT_TRUE(page->item());
    EXPECT_EQ(page->item()->title, "澄川市栎园妇幼医院湖滨院区");
    EXPECT_TRUE(page->item()->subtitle.isEmpty()) << "only the name here";
    EXPECT_EQ(pinColourOf(page->item()), kit::PinAnnotationView::Green);
    for (const auto& a : page->mapView()->annotations())
        if (a != page->item()) { EXPECT_EQ(pinColourOf(a), kit::PinAnnotationView::Red); }
    advance(1);
    screenshot("S10015-pharmacies");

    // Banks replace the pharmacies; the hospital's pin stays.
    ASSERT_TRUE(tap("银行"));
    ASSERT_TRUE(searched(2, 3));
    EXPECT_EQ(keywordsAsked().last(), "银行");
    EXPECT_TRUE(places().contains("建设银行澄川分行营业部"));
    EXPECT_FALSE(places().contains("康和大药房（湖滨店）"));
    EXPECT_TRUE(page->mapView()->annotations().contains(page->item()));
    advance(1);
    screenshot("S10015-banks");

    // A place named as the hospital takes the hospital's colour here.
    page->nearbySearchDidFinish(*page->search(), {0, {{"澄川市栎园妇幼医院湖滨院区", {30.28, 120.16}}}});
    ASSERT_EQ(places().size(), 1);
    for (const auto& a : page->mapView()->annotations()) EXPECT_EQ(pinColourOf(a), kit::PinAnnotationView::Green);

    // Left after the banks and opened again: pharmacies, around the hospital.
    page->mapView()->setCenterCoordinate({30.3, 120.2});
    goBack();
    ASSERT_TRUE(tap("周边导航"));
    advance(0.5);
    ASSERT_EQ(nearby(), page);
    ASSERT_TRUE(searched(3, 4));
    EXPECT_EQ(keywordsAsked().last(), "药店");
    EXPECT_EQ(page->mapView()->region().centre, kHubin);
}

TEST_F(MapPagesRoadTest, TenRefusedAttemptsEndInATimeOutAndAnAcceptedTenthDoesNot) {
    // Refused nine times: the tenth attempt, 27 s on, is taken.
    kit::NearbySearch::refuseNextStarts(9);
    openFromMenu("周边导航");
    ASSERT_NE(nearby(), nullptr);
    EXPECT_EQ(progressText(), "正在搜索...");
    pauses(8);
    EXPECT_EQ(progressText(), "正在搜索...") << "still trying after 24 s";
    EXPECT_TRUE(requests(kNearby).isEmpty());
    pauses(1);
    ASSERT_TRUE(searched(1, 4));
    EXPECT_FALSE(progressShows());
    advance(5);
    EXPECT_FALSE(progressHistory().contains(kTimeout));

    // Refused every time: "地图搜索超时" 0.3 s after the tenth pause.
    forgetProgressHistory();
    kit::NearbySearch::refuseNextStarts(10);
    ASSERT_TRUE(tap("酒店"));
    pauses(9);
    EXPECT_EQ(progressText(), "正在搜索...");
    pauses(1);
    EXPECT_FALSE(progressHistory().contains(kTimeout));
    advance(0.3);
    EXPECT_EQ(progressText(), kTimeout);
    EXPECT_EQ(requests(kNearby).size(), 1);
    EXPECT_EQ(places().size(), 4) << "the pharmacies stay";
    screenshot("S10015-timeout");

    // The next keyword searches again.
    ASSERT_TRUE(tap("加油站"));
    ASSERT_TRUE(searched(2, 2));
}

TEST_F(MapPagesRoadTest, KeywordsTappedDuringASearchWaitTheirTurnAndLeavingDropsThemAll) {
    kit::NearbySearch::refuseNextStarts(2);
    openFromMenu("周边导航");
    home::AroundCompanyViewController* page = nearby();
    ASSERT_NE(page, nullptr);
    // The pharmacies are still being tried; two keywords queue behind them.
    ASSERT_TRUE(tap("银行"));
    ASSERT_TRUE(tap("加油站"));
    EXPECT_EQ(page->operationQueue()->pendingCount(), 3);
    // A second tap on a keyword whose search waits changes nothing.
    ASSERT_TRUE(tap("银行"));
    EXPECT_EQ(page->operationQueue()->pendingCount(), 3);
    pauses(2);
    // The searches start one after another; whatever order the service
    // answers in, the pins are those of the last one (petrol stations).
    ASSERT_TRUE(waitForAnswer(kNearby, 3));
    ASSERT_TRUE(waitUntil([&] { return places().size() == 2; }));
    letTheNetworkRun(300);
    EXPECT_EQ(places().size(), 2);
    EXPECT_EQ(requests(kNearby).size(), 3);
    // Each search is sent as it is taken on, on a connection of its own, so
    // the service may hear them in another order.
    QStringList asked = keywordsAsked();
    asked.sort();
    QStringList expected{"药店", "银行", "加油站"};
    expected.sort();
    EXPECT_EQ(asked, expected);

    // Refused again and left while the worker waits: nothing of it comes back,
    // neither the time-out over the menu nor a dismissal of its progress view.
    kit::NearbySearch::refuseNextStarts(100);
    ASSERT_TRUE(tap("酒店"));
    ASSERT_TRUE(tap("银行"));
    goBack();
    ASSERT_EQ(topPageId(), "S10006");
    EXPECT_EQ(page->operationQueue()->pendingCount(), 0);
    ui::MixProgressHUD::show(QStringLiteral("菜单加载中"));
    forgetProgressHistory();
    pauses(12);
    advance(1);
    EXPECT_FALSE(progressHistory().contains(kTimeout));
    EXPECT_EQ(progressText(), "菜单加载中");
    ui::MixProgressHUD::dismiss();
    kit::NearbySearch::resetForTesting();
    EXPECT_EQ(requests(kNearby).size(), 3);
}

TEST_F(MapPagesRoadTest, AFailedSearchLeavesOnlyTheHospitalsPinAndTheNextOneRecovers) {
    openFromMenu("周边导航");
    ASSERT_TRUE(searched(1, 4));
    int asked = 1;
    const struct {
        const char* kind;
        QVariantMap more;
    } failures[] = {
        {"status", {{"status", 500}}},
        {"unparsable", {}},
        {"drop", {}},
        {"reply", {{"reply", QVariantMap{{"error", 7}, {"message", "服务繁忙"}}}}},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.kind);
        clearFaults();
        // Until cleared: the network stack sends a dropped request again by
        // itself, up to three more times.
        fault(kNearby, f.kind, f.more);
        forgetProgressHistory();
        ASSERT_TRUE(tap("银行"));
        ASSERT_TRUE(waitUntil([&] { return requests(kNearby).size() > asked && places().isEmpty(); }));
        asked = int(requests(kNearby).size());
        EXPECT_FALSE(progressShows());
        advance(1);
        EXPECT_FALSE(progressHistory().contains(kTimeout)) << "a failed answer is no time-out";
        EXPECT_EQ(nearby()->mapView()->annotations(), QList<kit::PointAnnotationPtr>{nearby()->item()});
        // Once the service answers again, so do the keywords.
        clearFaults();
        ASSERT_TRUE(tap("药店"));
        ASSERT_TRUE(waitUntil([&] { return places().size() == 4; }));
        asked = int(requests(kNearby).size());
    }
}

TEST_F(MapPagesRoadTest, BlankAndVeryLongKeywordsSearchSafely) {
    openFromMenu("周边导航");
    home::AroundCompanyViewController* page = nearby();
    ASSERT_TRUE(searched(1, 4));
    // Blanks: the service refuses them; no pins, no message.
    page->searchIopsWithkeyword(QStringLiteral("   "));
    ASSERT_TRUE(waitUntil([&] { return requests(kNearby).size() == 2 && places().isEmpty(); }));
    EXPECT_FALSE(progressShows());
    // 500 characters with what would break a query: sent whole as one value.
    const QString longWord = QString(QStringLiteral("药&=#% ")).repeated(72).left(500);
    page->searchIopsWithkeyword(longWord);
    ASSERT_TRUE(waitUntil([&] { return requests(kNearby).size() == 3; }));
    const QString query = requests(kNearby).value(2).toMap().value("query").toString();
    EXPECT_TRUE(query.contains("radius=1000"));
    EXPECT_TRUE(waitUntil([&] { return !progressShows(); }));
    EXPECT_TRUE(places().isEmpty());
    // And the page still works.
    ASSERT_TRUE(tap("药店"));
    ASSERT_TRUE(searched(4, 4));
}
