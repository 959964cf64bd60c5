// The account screens reached from the real home page: a sign-in from its
// login area or from a tile that needs a session lands back home, which
// loads the profile, greets by name and starts the push connection; an
// account without real-name verification goes from a tile's gate through
// the authentication to the tile's page.

#include "AccountScreenTest.h"

#include "home/HomeLoginView.h"
#include "home/HomePageViewController.h"
#include "app/PageManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace {

const QString kWelcome = QStringLiteral("澄川市栎园妇幼医院欢迎您！");
const QString kUserProfilePath = QStringLiteral("/user/profile/getinfo.json");

class HomeAccountRoadTest : public AccountScreenTest {
protected:
    home::HomePageViewController* home() const { return screenAs<home::HomePageViewController>(); }
    QString greeting() const {
        home::HomePageViewController* page = home();
        return page && page->loginView() ? page->loginView()->headLabel()->text() : QStringLiteral("<not home>");
    }
    // Taps the home tile titled `title` (its picture button; the title is a
    // label under it).
    bool tapTile(const QString& title) const {
        home::HomePageViewController* page = home();
        if (!page || !page->homeView()) return false;
        const QList<kit::Button*> buttons = page->homeView()->buttons();
        for (int i = 0; i < page->tiles().size() && i < buttons.size(); ++i)
            if (page->tiles().at(i).title == title) return kit::test::tap(buttons.at(i));
        return false;
    }
    // The home page as it stands after its first load and the login area's
    // refresh a second later.
    void settleHome() {
        ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/hospital/hospitalarticle/getbanner.json")));
        advance(1);
    }
    void signInOnThePage(const QString& account, const QString& password) {
        ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
        ASSERT_TRUE(retype(QStringLiteral("请输入账号"), account));
        ASSERT_TRUE(retype(QStringLiteral("请输入密码"), password));
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitForSignIn());
        advance(1);
    }
    // After a sign-in the home page asks for the profile a second later.
    void waitForProfile(int count = 1) {
        advance(1);
        ASSERT_TRUE(waitForAnswer(kUserProfilePath, count));
        ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
    }
};

// The ways from the home page to the sign-in page.
enum class Way { LoginArea, QueueTile, ReportsTile };

class SignInFromHomeTest : public HomeAccountRoadTest, public ::testing::WithParamInterface<Way> {
protected:
    bool leaveHome() {
        switch (GetParam()) {
        case Way::LoginArea: return home() && kit::test::tap(home()->loginView()->headButton());
        case Way::QueueTile: return tapTile(QStringLiteral("排队候诊"));
        case Way::ReportsTile: return tapTile(QStringLiteral("取报告单"));
        }
        return false;
    }
};

TEST_P(SignInFromHomeTest, LandsHomeWhichGreetsByNameAndStartsThePush) {
    settleHome();
    EXPECT_EQ(greeting(), kWelcome);
    EXPECT_TRUE(requests(kUserProfilePath).isEmpty());

    ASSERT_TRUE(leaveHome());
    advance(0.5);
    signInOnThePage(seededAccount(), seededPassword());
    ASSERT_TRUE(session::UserCenter::shareCenter().isLogined());
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));

    waitForProfile();
    EXPECT_EQ(greeting(), QStringLiteral("张三,") + kWelcome);
    const QString userId = session::UserCenter::shareCenter().profile()->userId;
    ASSERT_FALSE(userId.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return sandbox().pushLoggedIn(userId); }));
    if (GetParam() == Way::LoginArea) screenshot(QStringLiteral("S10000-signed-in-from-home"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SignInFromHomeTest,
                         ::testing::Values(Way::LoginArea, Way::QueueTile, Way::ReportsTile),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             switch (info.param) {
                             case Way::LoginArea: return std::string("LoginArea");
                             case Way::QueueTile: return std::string("QueueTile");
                             case Way::ReportsTile: return std::string("ReportsTile");
                             }
                             return std::string("Unknown");
                         });

TEST_F(HomeAccountRoadTest, AnUnverifiedAccountPassesTheTileGateThroughRealNameAuthentication) {
    settleHome();
    ASSERT_TRUE(home() && kit::test::tap(home()->loginView()->headButton()));
    advance(0.5);
    signInOnThePage(QStringLiteral("13800000004"), QStringLiteral("123456"));
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
    waitForProfile();
    ASSERT_EQ(kit::intValue(session::UserCenter::shareCenter().profile()->isRealNameVerify), 0);

    // The queue tile needs a verified name: its gate opens the authentication.
    ASSERT_TRUE(tapTile(QStringLiteral("排队候诊")));
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S30019"));
    ASSERT_TRUE(retype(QStringLiteral("真实姓名"), QStringLiteral("王小明")));
    ASSERT_TRUE(retype(QStringLiteral("身份证号码"), QStringLiteral("110101199003071233")));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/profile/updateinfo.json")));
    EXPECT_EQ(lastToast(), QStringLiteral("认证成功"));
    advance(0.6);
    // On as a verified account's road goes: the card check, then the queue.
    ASSERT_EQ(topPageId(), QStringLiteral("S300111"));
    EXPECT_EQ(topParameters(), (QVariantMap{{QStringLiteral("nextPageId"), QStringLiteral("S40004")},
                                            {QStringLiteral("fromPageName"), QStringLiteral("排队候诊")}}));
    screenshot(QStringLiteral("S300111-after-real-name"));

    // The home page heard of it and loaded the profile again: the name greets
    // and the same tile now goes past the gate to the card check.
    ASSERT_TRUE(waitForAnswer(kUserProfilePath, 2));
    ASSERT_TRUE(waitUntil([] {
        const auto profile = session::UserCenter::shareCenter().profile();
        return profile && kit::intValue(profile->isRealNameVerify) == 1;
    }));
    home::HomePageViewController* const before = app::PageManager::shareInstance()
        ? qobject_cast<home::HomePageViewController*>(
              app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000")).get())
        : nullptr;
    open(QStringLiteral("S10000"));
    ASSERT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(home(), before) << "the home page that heard the notice";
    EXPECT_EQ(greeting(), QStringLiteral("王小明,") + kWelcome);
    ASSERT_TRUE(tapTile(QStringLiteral("排队候诊")));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S300111"));
}

} // namespace
