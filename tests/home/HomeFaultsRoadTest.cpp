// Every request of the home and hospital screens against a back-end that
// answers 500, answers something that is not JSON, or drops the connection:
// the screen keeps what it showed, shows the failure where its page does,
// asks again at most at its own pace, and works once the fault is gone.

#include "HomeRoadFixture.h"

#include "home/HomeLoginView.h"
#include "home/LoopImgView.h"
#include "home/NavigationViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

using namespace hometest;

namespace {

struct Fault {
    const char* name;
    QVariantMap spec;
};

const QList<Fault>& faults() {
    static const QList<Fault> all = {
        {"500", {{"kind", "status"}, {"status", 500}, {"body", "server error"}}},
        {"not JSON", {{"kind", "status"}, {"status", 200}, {"body", "<html>busy</html>"}, {"contentType", "text/html"}}},
        {"dropped", {{"kind", "drop"}}},
    };
    return all;
}

QVariantMap onPath(QVariantMap fault, const QString& path) {
    fault.insert("path", path);
    return fault;
}

class HomeFaultsRoadTest : public HomeRoadFixture {
protected:
    bool loaded() {
        return home() && home()->branchBtnAry().size() == 2 && home()->bannersFor(kLakeside).size() == 3;
    }
    void launchLoaded() {
        launch();
        ASSERT_TRUE(waitFor([&] { return loaded(); }));
        ASSERT_TRUE(waitFor([] { return !home::Hospital::shareInstance()->needReload(); }));
        settleNetwork();
    }
    // Leaves the home page and comes back: a new appearance.
    void appearAgain() {
        app::PageManager::shareInstance()->gotoPage(QStringLiteral("S10058"));
        kit::test::advance(0.5);
        goBack();
    }
};

} // namespace

TEST_F(HomeFaultsRoadTest, AFailedCampusListKeepsTheButtonsAndRetriesOneChainAtATime) {
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.name);
        backend->control("POST", "/ctl/reset");
        backend->applyToAppSettings();
        resetApp();
        session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
        launchLoaded();
        setFault(onPath(f.spec, kListPath));
        const int before = requestCount(kListPath);
        // Two appearances while the list fails.
        appearAgain();
        ASSERT_TRUE(waitFor([&] { return requestCount(kListPath) >= before + 1; }));
        settleNetwork();
        appearAgain();
        ASSERT_TRUE(waitFor([&] { return requestCount(kListPath) >= before + 2; }));
        settleNetwork();
        EXPECT_TRUE(home()->isCampusRetryPending());
        EXPECT_EQ(home()->branchBtnAry().size(), 2) << "the buttons of the last success stay";
        settleNetwork(1000);
        const int afterAppearances = requestCount(kListPath);
        // 10 s later: one retry, not one per failed request. (Qt's network
        // stack sends a request whose connection dropped again by itself, up
        // to three more times.)
        const int perRequest = f.spec.value("kind") == "drop" ? 4 : 1;
        kit::test::advance(10);
        ASSERT_TRUE(waitFor([&] { return requestCount(kListPath) >= afterAppearances + 1; }));
        settleNetwork(1000);
        EXPECT_LE(requestCount(kListPath), afterAppearances + perRequest);
        // The fault clears: the next retry succeeds and the chain ends.
        clearFaults();
        kit::test::advance(10);
        ASSERT_TRUE(waitFor([&] { return !home()->isCampusRetryPending(); }));
        settleNetwork();
        const int settled = requestCount(kListPath);
        kit::test::advance(30);
        settleNetwork();
        EXPECT_EQ(requestCount(kListPath), settled);
        EXPECT_EQ(home()->branchBtnAry().size(), 2);
        EXPECT_TRUE(kit::AlertController::visibleAlerts().isEmpty());
        shutDown();
    }
}

TEST_F(HomeFaultsRoadTest, FailedBannersKeepWhatShowsAndComeOnTheNextAppearance) {
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.name);
        backend->control("POST", "/ctl/reset");
        backend->applyToAppSettings();
        resetApp();
        session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
        setFault(onPath(f.spec, kBannerPath));
        launch();
        ASSERT_TRUE(waitFor([&] { return home()->branchBtnAry().size() == 2; }));
        ASSERT_TRUE(waitFor([&] { return requestCount(kBannerPath) >= 2; }));
        settleNetwork();
        EXPECT_TRUE(home()->loopImgView()->bannerArr().isEmpty()) << "the placeholder stays";
        EXPECT_EQ(home()->loopImgView()->pages().size(), 1);
        const int failed = requestCount(kBannerPath);
        kit::test::advance(30);
        settleNetwork();
        EXPECT_EQ(requestCount(kBannerPath), failed) << "no retry of its own";
        clearFaults();
        appearAgain();
        ASSERT_TRUE(waitFor([&] { return home()->loopImgView()->bannerArr().size() == 3; }));
        shutDown();
    }
}

TEST_F(HomeFaultsRoadTest, AFailedHospitalLoadShowsItsMessageAndKeepsTheRecord) {
    const struct {
        const char* name;
        QVariantMap spec;
        const char* shown;   // the message shown, empty: none (the menu keeps its table)
    } cases[] = {
        {"500", faults()[0].spec, "请求失败"},
        {"not JSON", faults()[1].spec, "请求失败"},
        {"dropped", faults()[2].spec, "请求失败"},
        {"refused", {{"kind", "code"}, {"code", "1"}, {"message", "医院信息维护中"}}, "医院信息维护中"},
    };
    launchLoaded();
    const QString name = home::Hospital::shareInstance()->hospitalName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFault(onPath(c.spec, kDetailPath));
        home::Hospital::shareInstance()->setNeedReload(true);
        const int before = requestCount(kDetailPath);
        ui::MixProgressHUD::clearRecords();
        app::PageManager::shareInstance()->gotoPage(QStringLiteral("S10006"));
        kit::test::advance(0.5);
        ASSERT_TRUE(waitFor([&] { return requestCount(kDetailPath) >= before + 1; }));
        settleNetwork(1000);
        kit::test::advance(0.5);
        auto* menu = qobject_cast<home::NavigationViewController*>(
            app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10006")).get());
        QStringList errors;
        for (const auto& r : ui::MixProgressHUD::records())
            if (r.kind == ui::MixProgressHUD::Kind::Error) errors << r.text;
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_TRUE(menu->navTableView()->isHidden());
        EXPECT_EQ(home::Hospital::shareInstance()->hospitalName, name) << "the record keeps its values";
        const int asked = requestCount(kDetailPath);
        kit::test::advance(30);
        settleNetwork();
        EXPECT_EQ(requestCount(kDetailPath), asked) << "no retry of its own";
        clearFaults();
        goBack();
        settleNetwork();
    }
    // Cleared: the menu loads and shows its table again.
    home::Hospital::shareInstance()->setNeedReload(true);
    app::PageManager::shareInstance()->gotoPage(QStringLiteral("S10006"));
    kit::test::advance(0.5);
    auto* menu = qobject_cast<home::NavigationViewController*>(
        app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10006")).get());
    ASSERT_TRUE(waitFor([&] { return menu->hospital() != nullptr && !menu->navTableView()->isHidden(); }));
}

TEST_F(HomeFaultsRoadTest, AFailedProfileShowsTheSignedOutLookAndStartsNoPush) {
    ASSERT_TRUE(signIn("13800000001"));
    int nubix = 0;
    kit::ObserverToken token(kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("loginNubixNotification"), [&](const kit::Notification&) { ++nubix; }));
    launch();
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.name);
        setFault(onPath(f.spec, kProfilePath));
        const int before = requestCount(kProfilePath);
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
        kit::test::drainMain();
        ASSERT_TRUE(waitFor([&] { return requestCount(kProfilePath) >= before + 1; }));
        settleNetwork();
        kit::test::advance(1);
        settleNetwork();
        EXPECT_EQ(home()->loginView()->headLabel()->text(), "澄川市栎园妇幼医院欢迎您！");
        EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
        EXPECT_EQ(nubix, 0);
        EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
        clearFaults();
    }
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
    kit::test::drainMain();
    ASSERT_TRUE(waitFor([&] { return home()->loginView()->headLabel()->text() == "张三,澄川市栎园妇幼医院欢迎您！"; }));
    EXPECT_EQ(nubix, 1);
}
