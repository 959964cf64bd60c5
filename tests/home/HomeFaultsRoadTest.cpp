// Every request of the home and hospital screens against a back-end that
// answers 500, answers something that is not JSON, or drops the connection:
// the screen keeps what it showed, shows the failure where its page does,
// asks again at most at its own pace, and works once the fault is gone.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "home/HomeLoginView.h"
#include "home/HomePageViewController.h"
#include "home/Hospital.h"
#include "home/LoopImgView.h"
#include "home/NavigationViewController.h"
#include "net/VantoroHttpClientNew.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/Testing.h"
#include "kit/ui/AlertController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

namespace {

const QString kLakesideCode = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
const QString kCenduCode = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");
const QString kSubhospitalListPath = QStringLiteral("/hospital/subhospital/list.json");
const QString kGetBannerPath = QStringLiteral("/hospital/hospitalarticle/getbanner.json");
const QString kInfoByIdPath = QStringLiteral("/hospital/hospitaldetail/getinfobyid.json");
const QString kProfileInfoPath = QStringLiteral("/user/profile/getinfo.json");

struct Fault {
    const char* name;
    const char* kind;
    QVariantMap more;
};

const QList<Fault>& faults() {
    static const QList<Fault> all = {
        {"500", "status", {{"status", 500}, {"body", "server error"}}},
        {"not JSON", "status", {{"status", 200}, {"body", "<html>busy</html>"}, {"contentType", "text/html"}}},
        {"dropped", "drop", {}},
    };
    return all;
}

class HomeFaultsRoadTest : public apptest::ScreenTest {
protected:
    home::HomePageViewController* home() const {
        auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
        return qobject_cast<home::HomePageViewController*>(vc.get());
    }
    int requestCount(const QString& path) const { return int(requests(path).size()); }
    bool loaded() {
        return home() && home()->branchBtnAry().size() == 2 && home()->bannersFor(kLakesideCode).size() == 3;
    }
    void waitUntilLoaded() {
        ASSERT_TRUE(waitUntil([&] { return loaded(); }));
        ASSERT_TRUE(waitUntil([] { return !home::Hospital::shareInstance()->needReload(); }));
        letTheNetworkRun(300);
    }
    // Leaves the home page and comes back: a new appearance.
    void appearAgain() {
        open("S10058");
        goBack();
    }
    void fault(const QString& path, const Fault& f) { ScreenTest::fault(path, QString::fromLatin1(f.kind), f.more); }
};

// One fresh app a way of failing.
class HomeFaultTest : public HomeFaultsRoadTest, public ::testing::WithParamInterface<int> {
protected:
    const Fault& failure() const { return faults().at(GetParam()); }
};

// The same, with the banners failing from before the app starts.
class HomeBannerFaultTest : public HomeFaultTest {
protected:
    void beforeLaunch() override { fault(kGetBannerPath, failure()); }
};

std::string faultName(const ::testing::TestParamInfo<int>& info) {
    return QString::fromLatin1(faults().at(info.param).name).replace(' ', '_').toStdString();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Faults, HomeFaultTest, ::testing::Range(0, 3), faultName);
INSTANTIATE_TEST_SUITE_P(Faults, HomeBannerFaultTest, ::testing::Range(0, 3), faultName);

TEST_P(HomeFaultTest, AFailedCampusListKeepsTheButtonsAndRetriesOneChainAtATime) {
    const Fault& f = failure();
    waitUntilLoaded();
    fault(kSubhospitalListPath, f);
    const int before = requestCount(kSubhospitalListPath);
    // Two appearances while the list fails.
    appearAgain();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kSubhospitalListPath) >= before + 1; }));
    letTheNetworkRun(300);
    appearAgain();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kSubhospitalListPath) >= before + 2; }));
    letTheNetworkRun(300);
    EXPECT_TRUE(home()->isCampusRetryPending());
    EXPECT_EQ(home()->branchBtnAry().size(), 2) << "the buttons of the last success stay";
    letTheNetworkRun(1000);
    const int afterAppearances = requestCount(kSubhospitalListPath);
    // 10 s later: one retry, not one per failed request. (Qt's network
    // stack sends a request whose connection dropped again by itself, up
    // to three more times.)
    const int perRequest = QLatin1String(f.kind) == QLatin1String("drop") ? 4 : 1;
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return requestCount(kSubhospitalListPath) >= afterAppearances + 1; }));
    letTheNetworkRun(1000);
    EXPECT_LE(requestCount(kSubhospitalListPath), afterAppearances + perRequest);
    // The fault clears: the next retry succeeds and the chain ends.
    clearFaults();
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return !home()->isCampusRetryPending(); }));
    letTheNetworkRun(300);
    const int settled = requestCount(kSubhospitalListPath);
    advance(30);
    letTheNetworkRun(300);
    EXPECT_EQ(requestCount(kSubhospitalListPath), settled);
    EXPECT_EQ(home()->branchBtnAry().size(), 2);
    EXPECT_TRUE(kit::AlertController::visibleAlerts().isEmpty());
}

TEST_P(HomeBannerFaultTest, FailedBannersKeepWhatShowsAndComeOnTheNextAppearance) {
    // The chosen campus's banners are asked for as its buttons come. The
    // first start's request, made before a campus was chosen, is cancelled
    // by that one when it has not finished yet, and then may never reach
    // the back-end (its connection's handshake was still under way): wait
    // for the campus's request to fail, not for two to arrive.
    ASSERT_TRUE(waitUntil([&] { return home()->branchBtnAry().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] {
        return requestCount(kGetBannerPath) >= 1 && net::VantoroHttpClientNew::shareClient().operationCount() == 0;
    }));
    letTheNetworkRun(300);
    EXPECT_TRUE(home()->loopImgView()->bannerArr().isEmpty()) << "the placeholder stays";
    EXPECT_EQ(home()->loopImgView()->pages().size(), 1);
    const int failed = requestCount(kGetBannerPath);
    advance(30);
    letTheNetworkRun(300);
    EXPECT_EQ(requestCount(kGetBannerPath), failed) << "no retry of its own";
    clearFaults();
    appearAgain();
    ASSERT_TRUE(waitUntil([&] { return home()->loopImgView()->bannerArr().size() == 3; }));
}

TEST_F(HomeFaultsRoadTest, AFailedHospitalLoadShowsItsMessageAndKeepsTheRecord) {
    const struct {
        Fault fault;
        const char* shown;   // the message shown, empty: none (the menu keeps its table)
    } cases[] = {
        {faults()[0], "请求失败"},
        {faults()[1], "请求失败"},
        {faults()[2], "请求失败"},
        {{"refused", "code", {{"code", "1"}, {"message", "医院信息维护中"}}}, "医院信息维护中"},
    };
    waitUntilLoaded();
    const QString name = home::Hospital::shareInstance()->hospitalName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.name);
        fault(kInfoByIdPath, c.fault);
        home::Hospital::shareInstance()->setNeedReload(true);
        const int before = requestCount(kInfoByIdPath);
        ui::MixProgressHUD::clearRecords();
        open("S10006");
        ASSERT_TRUE(waitUntil([&] { return requestCount(kInfoByIdPath) >= before + 1; }));
        letTheNetworkRun(1000);
        advance(0.5);
        auto* menu = qobject_cast<home::NavigationViewController*>(
            app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10006")).get());
        QStringList errors;
        for (const auto& r : ui::MixProgressHUD::records())
            if (r.kind == ui::MixProgressHUD::Kind::Error) errors << r.text;
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_TRUE(menu->navTableView()->isHidden());
        EXPECT_EQ(home::Hospital::shareInstance()->hospitalName, name) << "the record keeps its values";
        const int asked = requestCount(kInfoByIdPath);
        advance(30);
        letTheNetworkRun(300);
        EXPECT_EQ(requestCount(kInfoByIdPath), asked) << "no retry of its own";
        clearFaults();
        goBack();
        letTheNetworkRun(300);
    }
    // Cleared: the menu loads and shows its table again.
    home::Hospital::shareInstance()->setNeedReload(true);
    open("S10006");
    auto* menu = qobject_cast<home::NavigationViewController*>(
        app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10006")).get());
    ASSERT_TRUE(waitUntil([&] { return menu->hospital() != nullptr && !menu->navTableView()->isHidden(); }));
}

TEST_F(HomeFaultsRoadTest, AFailedProfileShowsTheSignedOutLookAndStartsNoPush) {
    ASSERT_TRUE(signIn("13800000001"));
    // The counter is shared with the observer, which may outlive this frame.
    const auto nubixCount = std::make_shared<int>(0);
    const int& nubix = *nubixCount;
    kit::ObserverToken token(kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("loginNubixNotification"), [nubixCount](const kit::Notification&) { ++*nubixCount; }));
    restart(0);
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.name);
        fault(kProfileInfoPath, f);
        const int before = requestCount(kProfileInfoPath);
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
        kit::test::drainMain();
        ASSERT_TRUE(waitUntil([&] { return requestCount(kProfileInfoPath) >= before + 1; }));
        letTheNetworkRun(300);
        advance(1);
        letTheNetworkRun(300);
        EXPECT_EQ(home()->loginView()->headLabel()->text(), "澄川市栎园妇幼医院欢迎您！");
        EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
        EXPECT_EQ(nubix, 0);
        EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
        clearFaults();
    }
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
    kit::test::drainMain();
    ASSERT_TRUE(waitUntil([&] { return home()->loginView()->headLabel()->text() == "张三,澄川市栎园妇幼医院欢迎您！"; }));
    EXPECT_EQ(nubix, 1);
}

TEST_F(HomeFaultsRoadTest, TheHospitalRecordDescribesTheCampusAskedForLastWhicheverAnswersLast) {
    waitUntilLoaded();
    ASSERT_EQ(home::Hospital::shareInstance()->hospitalName, "澄川市栎园妇幼医院湖滨院区");
    // The load of the next appearance (lakeside) is answered late; the campus
    // switch meanwhile asks for Cendu, whose answer comes first.
    const int before = requestCount(kInfoByIdPath);
    ScreenTest::fault(kInfoByIdPath, "delay", {{"delayMs", 1500}, {"once", true}});
    appearAgain();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kInfoByIdPath) >= before + 1; }));
    ASSERT_TRUE(tap("岑渡院区"));
    ASSERT_TRUE(waitUntil([&] { return requestCount(kInfoByIdPath) >= before + 2; }));
    EXPECT_EQ(lastHeader(kInfoByIdPath, "hospital"), kCenduCode);
    ASSERT_TRUE(waitUntil([] { return home::Hospital::shareInstance()->hospitalName == "澄川市栎园妇幼医院岑渡院区"; }));
    // The lakeside answer comes after it and changes nothing.
    ASSERT_TRUE(waitForAnswer(kInfoByIdPath, before + 2));
    letTheNetworkRun(2000);
    EXPECT_EQ(home::Hospital::shareInstance()->hospitalName, "澄川市栎园妇幼医院岑渡院区");
    EXPECT_EQ(home::Hospital::shareInstance()->hospitalAddress, "澄川市岑渡区滨江大道 1208 号");
    EXPECT_FALSE(home::Hospital::shareInstance()->needReload());
}

TEST_F(HomeFaultsRoadTest, TheMenusDelayedErrorDoesNotShowOverTheNextScreen) {
    waitUntilLoaded();
    fault(kInfoByIdPath, faults()[0]);
    home::Hospital::shareInstance()->setNeedReload(true);
    const int before = requestCount(kInfoByIdPath);
    open("S10006");
    ASSERT_TRUE(waitForAnswer(kInfoByIdPath, before + 1));
    // The failure came; the person leaves before its message shows.
    ui::MixProgressHUD::clearRecords();
    goBack();
    ASSERT_EQ(topPageId(), "S10000");
    advance(1);
    for (const auto& r : ui::MixProgressHUD::records())
        EXPECT_NE(r.kind, ui::MixProgressHUD::Kind::Error) << r.text.toStdString();
    EXPECT_EQ(progressText(), QString());
}
