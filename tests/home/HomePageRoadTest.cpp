// The home page against the sandbox: first frame before any reply, then
// campuses and banners; the campus switch and its header; the tiles and
// their gates; banner taps.

#include "ScreenTest.h"

#include <algorithm>

#include "app/PageManager.h"
#include "home/BannerNewsViewController.h"
#include "home/BranchManage.h"
#include "home/HomePageViewController.h"
#include "home/Hospital.h"
#include "home/LoopImgView.h"
#include "net/VantoroHttpClientNew.h"
#include "session/OrderInfoManager.h"
#include "session/UserCenter.h"

#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

namespace {

// Campus codes of the seed, and the home page's paths.
const QString kLakesideBranch = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
const QString kCenduBranch = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");
const QString kBranchListPath = QStringLiteral("/hospital/subhospital/list.json");
const QString kBannerPath = QStringLiteral("/hospital/hospitalarticle/getbanner.json");
const QString kHospitalDetailPath = QStringLiteral("/hospital/hospitaldetail/getinfobyid.json");
const QString kUserProfilePath = QStringLiteral("/user/profile/getinfo.json");

class HomePageRoadTest : public apptest::ScreenTest {
protected:
    home::HomePageViewController* home() const {
        auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
        return qobject_cast<home::HomePageViewController*>(vc.get());
    }
    QString hospitalHeader(const QString& path) const { return lastHeader(path, QStringLiteral("hospital")); }
    int requestCount(const QString& path) const { return int(requests(path).size()); }
    QStringList campusTitles() {
        QStringList out;
        for (kit::Button* b : home()->branchBtnAry()) out << b->currentTitle();
        return out;
    }
    // The marked campus button's title (alpha 1), empty when none.
    QString markedCampus() {
        for (kit::Button* b : home()->branchBtnAry())
            if (b->alpha() == 1) return b->currentTitle();
        return {};
    }
    QStringList shownBannerPictures() {
        QStringList out;
        for (const auto& b : home()->loopImgView()->bannerArr()) out << b->imgUrl.section('/', -1);
        return out;
    }
    bool loaded() {
        return home() && home()->branchBtnAry().size() == 2 && home()->loopImgView()->bannerArr().size() >= 2;
    }
    // The profile the signed-in home page loads may fail (see below).
    void beforeLaunch() override {
        if (profileFails) fault(kUserProfilePath, "status", {{"status", 500}});
    }
    bool profileFails = false;
};

// A session signed in before the app starts whose profile fails to load.
class HomePageWithFailingProfileTest : public HomePageRoadTest {
protected:
    HomePageWithFailingProfileTest() { profileFails = true; }
};

} // namespace

TEST_F(HomePageRoadTest, FirstFrameComesBeforeRepliesThenCampusesBannersAndTheHospitalFillIn) {
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(topPageId(), "S10000");
    // Drawn before any reply: title lines, tiles, placeholder banner, login area.
    EXPECT_TRUE(seesText("澄川大学附属妇幼医院"));
    EXPECT_TRUE(seesText("澄川市栎园妇幼医院"));
    for (const char* tile : {"预约挂号", "排队候诊", "医院导航", "门诊排班", "健康自测", "健康资讯", "取报告单"})
        EXPECT_TRUE(seesText(QString::fromUtf8(tile))) << tile;
    EXPECT_TRUE(home()->branchBtnAry().isEmpty());
    EXPECT_TRUE(home()->loopImgView()->bannerArr().isEmpty());
    EXPECT_NE(home()->expandView()->parentWidget(), nullptr) << "the arrow shows before the first scroll";

    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_EQ(campusTitles(), (QStringList{"湖滨院区", "岑渡院区"}));
    EXPECT_EQ(markedCampus(), "湖滨院区");
    EXPECT_EQ(shownBannerPictures(), (QStringList{"banner_hb_1.png", "banner_hb_2.png", "banner_hb_3.png"}));
    EXPECT_EQ(home()->loopImgView()->pagecontrol()->numberOfPages(), 3);
    // Requests in the page's order: banners, campus list, then the hospital.
    ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
    EXPECT_EQ(home::Hospital::shareInstance()->hospitalName, "澄川市栎园妇幼医院湖滨院区");
    // (Banners and campus list go over connections of their own, so the
    // back-end may take them in either order; the order the page makes them
    // in is checked in the next test.)
    const qint64 listSeq = requests(kBranchListPath).first().toMap().value("seq").toLongLong();
    const qint64 detailSeq = requests(kHospitalDetailPath).first().toMap().value("seq").toLongLong();
    EXPECT_LT(listSeq, detailSeq);
    EXPECT_EQ(hospitalHeader(kBranchListPath), home::BranchManage::parentHospitalCode());
    EXPECT_EQ(hospitalHeader(kHospitalDetailPath), kLakesideBranch);

    // Pictures arrive from the sandbox (for the chosen campus's own list).
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(kLakesideBranch).size() == 3; }));
    letTheNetworkRun(300);
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* page : home()->loopImgView()->pages()) {
            auto* picture = qobject_cast<kit::ImageView*>(page);
            if (!picture || picture->image().pixelSize() != QSize(640, 367)) return false;
        }
        return true;
    }));
    // Looping: the timer moves to the next banner every 3 s.
    EXPECT_EQ(home()->loopImgView()->pagecontrol()->currentPage(), 0);
    advance(3.5);
    EXPECT_EQ(home()->loopImgView()->pagecontrol()->currentPage(), 1);
    // The login area has had its refresh (signed out).
    EXPECT_TRUE(seesText("澄川市栎园妇幼医院欢迎您！"));
    screenshot("S10000-home");
}

// The launch's replies held back by the back-end for a while.
class HomePageWithSlowRepliesTest : public HomePageRoadTest {
protected:
    void beforeLaunch() override {
        for (const QString& path : {kBannerPath, kBranchListPath}) fault(path, "delay", {{"delayMs", 1500}});
    }
};

TEST_F(HomePageWithSlowRepliesTest, BannersAreAskedForBeforeTheCampusList) {
    ASSERT_TRUE(waitUntil([&] { return requestCount(kBannerPath) == 1 && requestCount(kBranchListPath) == 1; }));
    QStringList made;
    for (const kit::HttpOperationPtr& op : net::VantoroHttpClientNew::shareClient().operations()) {
        const QString path = op->request().url.path();
        if (path == kBannerPath || path == kBranchListPath) made << path;
    }
    EXPECT_EQ(made.join(QLatin1Char(' ')).toStdString(), (kBannerPath + QLatin1Char(' ') + kBranchListPath).toStdString());
}

// Only the banners held back: the campus list comes while the first start's
// banners are still on their way.
class HomePageWithSlowBannersTest : public HomePageRoadTest {
protected:
    void beforeLaunch() override { fault(kBannerPath, "delay", {{"delayMs", 1500}}); }
};

TEST_F(HomePageWithSlowBannersTest, TheChosenCampusesBannersGoBesideTheFirstStartsNotInsteadOfThem) {
    ASSERT_TRUE(waitUntil([&] { return requestCount(kBannerPath) == 2; }));
    int running = 0;
    for (const kit::HttpOperationPtr& op : net::VantoroHttpClientNew::shareClient().operations())
        if (op->request().url.path() == kBannerPath && !op->isFinished()) ++running;
    EXPECT_EQ(running, 2) << "the first start's request is not given up halfway";
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(kLakesideBranch).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(QString()).size() == 3; })) << "its answer is kept";
    EXPECT_EQ(home()->loopImgView()->bannerArr().size(), 3);
}

// The first start's banners answered well before the chosen campus's own:
// the first banner request is held back 1.2 s, the second 3 s. The campus
// list is held back 1 s, so that the first start's request (made before it,
// over a connection of its own) is surely the first to reach the back-end,
// before the chosen campus's is even made.
class HomePageWithLateCampusBannersTest : public HomePageRoadTest {
protected:
    void beforeLaunch() override {
        fault(kBranchListPath, "delay", {{"delayMs", 1000}, {"once", true}});
        fault(kBannerPath, "delay", {{"delayMs", 1200}, {"once", true}});
        fault(kBannerPath, "delay", {{"delayMs", 3000}, {"once", true}});
    }
    bool allPicturesFetched() {
        const auto pages = home()->loopImgView()->pages();
        return !pages.isEmpty() && std::all_of(pages.begin(), pages.end(), [](QWidget* page) {
            auto* picture = qobject_cast<kit::ImageView*>(page);
            return picture && picture->image().pixelSize() == QSize(640, 367);
        });
    }
};

TEST_F(HomePageWithLateCampusBannersTest, TheFirstStartsBannersStandInUntilTheChosenCampusesCome) {
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(QString()).size() == 3; }));
    ASSERT_TRUE(home()->bannersFor(kLakesideBranch).isEmpty()) << "the campus's own are still on their way";
    EXPECT_EQ(shownBannerPictures(), (QStringList{"banner_hb_1.png", "banner_hb_2.png", "banner_hb_3.png"}));
    ASSERT_TRUE(waitUntil([&] { return allPicturesFetched(); }));
    EXPECT_TRUE(home()->bannersFor(kLakesideBranch).isEmpty()) << "pictures before the campus's own list";

    // The campus's list brings the same banners: they go on running.
    const QList<QWidget*> pagesBefore = home()->loopImgView()->pages();
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(kLakesideBranch).size() == 3; }, 6000));
    EXPECT_EQ(home()->loopImgView()->pages(), pagesBefore);
    EXPECT_TRUE(allPicturesFetched());
}

TEST_F(HomePageWithLateCampusBannersTest, TheFirstStartsBannersNeverReplaceACampusesShowing) {
    ASSERT_TRUE(waitUntil([&] { return home()->branchBtnAry().size() == 2; }));
    ASSERT_TRUE(tap("岑渡院区"));
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(QString()).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return home()->bannersFor(kCenduBranch).size() == 2; }));
    letTheNetworkRun(300);
    EXPECT_EQ(shownBannerPictures(), (QStringList{"banner_cd_1.png", "banner_cd_2.png"}));
}

TEST_F(HomePageRoadTest, TheChosenCampusDrivesHeadersAndBannersAndSurvivesARestart) {
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
    // The banners asked for before a campus was chosen make way for the chosen
    // campus's. (The two requests go over connections of their own, so the
    // back-end may take them in either order: both answers are waited for.)
    ASSERT_TRUE(waitUntil([&] {
        return home()->bannersFor(kLakesideBranch).size() == 3 && home()->bannersFor(QString()).size() == 3;
    }));
    QStringList campusesAsked;
    for (const QVariant& request : requests(kBannerPath))
        for (const auto& [name, value] : request.toMap().value(QStringLiteral("headers")).toMap().asKeyValueRange())
            if (name.compare(QLatin1String("hospital"), Qt::CaseInsensitive) == 0) campusesAsked << value.toString();
    EXPECT_TRUE(campusesAsked.contains(kLakesideBranch)) << campusesAsked.join(' ').toStdString();
    const int bannerRequests = requestCount(kBannerPath);

    ASSERT_TRUE(tap("岑渡院区"));
    EXPECT_EQ(markedCampus(), "岑渡院区");
    ASSERT_TRUE(waitUntil([&] { return shownBannerPictures() == QStringList{"banner_cd_1.png", "banner_cd_2.png"}; }));
    ASSERT_TRUE(waitUntil([] { return home::Hospital::shareInstance()->hospitalName == "澄川市栎园妇幼医院岑渡院区"; }));
    EXPECT_EQ(hospitalHeader(kBannerPath), kCenduBranch);
    EXPECT_EQ(hospitalHeader(kHospitalDetailPath), kCenduBranch);
    EXPECT_EQ(requestCount(kBannerPath), bannerRequests + 1);

    // Back and forth: each campus's banners come from the page's cache.
    ASSERT_TRUE(tap("湖滨院区"));
    EXPECT_EQ(shownBannerPictures().first(), "banner_hb_1.png");
    ASSERT_TRUE(tap("岑渡院区"));
    EXPECT_EQ(shownBannerPictures().first(), "banner_cd_1.png");
    letTheNetworkRun(300);
    EXPECT_EQ(requestCount(kBannerPath), bannerRequests + 1);
    // Tapping the marked campus again asks nothing.
    const int detailRequests = requestCount(kHospitalDetailPath);
    ASSERT_TRUE(tap("岑渡院区"));
    letTheNetworkRun(300);
    EXPECT_EQ(requestCount(kHospitalDetailPath), detailRequests);

    restart();
    ASSERT_NE(home::BranchManage::shareInstance().selectedBranch(), nullptr);
    EXPECT_EQ(home::BranchManage::shareInstance().selectedBranch()->flag, kCenduBranch);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_EQ(markedCampus(), "岑渡院区");
    EXPECT_EQ(shownBannerPictures().first(), "banner_cd_1.png");
    EXPECT_EQ(hospitalHeader(kBannerPath), kCenduBranch) << "the first banner request after the restart";
    ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
    EXPECT_EQ(hospitalHeader(kHospitalDetailPath), kCenduBranch);
}

TEST_F(HomePageRoadTest, TilesOpenTheirPagesBehindTheirGates) {
    const QStringList tiles{"预约挂号", "排队候诊", "医院导航", "门诊排班", "健康自测", "健康资讯", "取报告单"};
    struct Case {
        const char* who;          // "out", "unverified" (signed in, not real-name), "verified"
        int tile;
        const char* page;
        QVariantMap params;
    };
    const QVariantMap none;
    const QList<Case> cases = {
        {"out", 0, "S10002", {{"curOrderType", 1}}},
        {"out", 1, "S10017", none},
        {"out", 2, "S10006", none},
        {"out", 3, "S100020000", none},
        {"out", 4, "S10058", none},
        {"out", 5, "S10034", none},
        {"out", 6, "S10017", none},
        {"unverified", 1, "S30019",
         {{"nextPageId", "S300111"}, {"nextPageParams", QVariantMap{{"nextPageId", "S40004"}, {"fromPageName", "排队候诊"}}}}},
        {"unverified", 6, "S30019", {{"nextPageId", "S10053"}}},
        {"verified", 1, "S300111", {{"nextPageId", "S40004"}, {"fromPageName", "排队候诊"}}},
        {"verified", 6, "S300111", {{"nextPageId", "S300114"}, {"fromPageName", "取报告单"}}},
        {"verified", 0, "S10002", {{"curOrderType", 1}}},
    };
    QString signedInAs;
    for (const Case& c : cases) {
        const QString who = QString::fromLatin1(c.who);
        if (who != signedInAs) {
            signOut();
            if (who == "unverified") { ASSERT_TRUE(signIn("13800000004")); }
            if (who == "verified") { ASSERT_TRUE(signIn("13800000001")); }
            restart();
            ASSERT_TRUE(waitUntil([&] { return loaded(); }));
            advance(1);   // the login area's refresh: the profile request
            if (who != "out") { ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; })); }
            signedInAs = who;
        }
        session::OrderInfoManager::shareManager()->orderType = 2;
        ASSERT_TRUE(tap(tiles.at(c.tile))) << c.who << " " << c.tile;
        advance(0.5);
        EXPECT_EQ(topPageId(), QString::fromLatin1(c.page)) << c.who << " tile " << c.tile;
        EXPECT_EQ(topParameters(), c.params) << c.who << " tile " << c.tile;
        if (c.tile == 0) { EXPECT_EQ(session::OrderInfoManager::shareManager()->orderType, 1); }
        goBack();
        ASSERT_EQ(topPageId(), "S10000");
    }
}

TEST_F(HomePageWithFailingProfileTest, ASignedInUserWithoutALoadedProfileCountsAsNotVerified) {
    ASSERT_TRUE(signIn("13800000001"));
    restart();
    ASSERT_TRUE(waitUntil([this] { return requestCount(kUserProfilePath) >= 1; }));
    letTheNetworkRun(300);
    EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
    ASSERT_TRUE(tap("取报告单"));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S30019");
}

TEST_F(HomePageRoadTest, BannersWithAnAddressOpenTheBannerPage) {
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    home::LoopImgView* banners = home()->loopImgView();
    // The first banner has a page.
    home()->clickBannerWithIndex(banners->bannerArr().at(0));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S30034");
    EXPECT_EQ(title(), "湖滨院区新门诊楼启用");
    auto* page = screenAs<home::BannerNewsViewController>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->webView(), nullptr);
    // The page starts right under the navigation bar and reaches the bottom.
    EXPECT_EQ(page->webView()->mapTo(kit::Window::keyWindow(), QPoint(0, 0)), QPoint(0, 64));
    EXPECT_EQ(page->webView()->frame().size(), QSizeF(320, 568 - 64));
    ASSERT_TRUE(waitUntil([&] { return !page->webView()->isLoading() && page->webView()->contentHeight() > 0; }, 20000));
    screenshot("S30034-banner");
    goBack();
    // The third has none: nothing opens; neither does an address that is not http(s).
    home()->clickBannerWithIndex(banners->bannerArr().at(2));
    auto local = std::make_shared<home::LoopImage>();
    local->articleUrl = QStringLiteral("file:///etc/passwd");
    home()->clickBannerWithIndex(local);
    advance(0.5);
    EXPECT_EQ(topPageId(), "S10000");
    // A tap on the banner view reaches the page too.
    ASSERT_TRUE(kit::test::tapAt(banners, QPointF(100, 60)));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S30034");
}

TEST_F(HomePageRoadTest, TheArrowGoesAtTheBottomOfThePageAndComesBackAnywhereElse) {
    kit::ScrollView* scroll = home()->scrollView();
    ASSERT_GT(scroll->contentSize().height(), scroll->frame().height());
    EXPECT_NE(home()->expandView()->parentWidget(), nullptr);
    scroll->setContentOffset(scroll->maximumContentOffset());
    advance(0.3);
    EXPECT_EQ(home()->expandView()->parentWidget(), nullptr);
    scroll->setContentOffset(scroll->maximumContentOffset() - QPointF(0, 1));
    EXPECT_NE(home()->expandView()->parentWidget(), nullptr);
    advance(0.3);
    EXPECT_EQ(home()->expandView()->alpha(), 1);
    EXPECT_TRUE(home()->expandView()->isAnimating());
}
