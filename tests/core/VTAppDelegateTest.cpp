// Start-up with the shipped page lists: window, router, token, badge and
// the first-launch guide; and the payment centre's reading of returns.

#include "app/AppGuider.h"
#include "app/AppHooks.h"
#include "app/PageManager.h"
#include "app/PMViewController.h"
#include "app/QKClientPayCenter.h"
#include "app/VTAppDelegate.h"
#include "session/FlagManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/MapManager.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/RemoteNotificationTokenSource.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

using app::PageManager;
using app::VTAppDelegate;

// Runs a real VTAppDelegate through the kit's shared Application. SetUp resets the singletons but
// does not launch: the tests call launch() themselves, so that they can first prepare the token
// source, the hooks or the stored defaults.
class VTAppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        PageManager::resetForTesting();
        session::FlagManager::resetForTesting();
        app::QKClientPayCenter::sharePayService()->resetForTesting();
    }
    void TearDown() override {
        // The application is given a plain pointer to the delegate, so it has to let go before the
        // delegate is destroyed.
        kit::Application::shared().setDelegate(nullptr);
        delegate.reset();
        PageManager::resetForTesting();
    }
    // Can be called more than once in a test. It drops the former delegate and the page state but
    // does not reset the flags, so a second call acts like a later start of the same installation.
    // The delegate is stored in the member before the launch because hooks that run during it look
    // there.
    void launch() {
        kit::Application::shared().setDelegate(nullptr);
        delegate.reset();
        PageManager::resetForTesting();
        delegate = std::make_unique<VTAppDelegate>();
        kit::Application::shared().setDelegate(delegate.get());
        EXPECT_TRUE(kit::Application::shared().launch());
    }
    // The home screen, whichever class this test binary registered for it.
    app::PMViewController* top() {
        // Null when there is no top controller or when it is of another class, so tests check it
        // before use. The caller does not own the pointer.
        return qobject_cast<app::PMViewController*>(PageManager::shareInstance()->topViewController().get());
    }

    std::unique_ptr<VTAppDelegate> delegate;
};

TEST_F(VTAppDelegateTest, LaunchBuildsTheWindowStoresTheTokenClearsTheBadgeAndShowsTheGuide) {
    auto& application = kit::Application::shared();
    // Set to something other than zero, so that the final 0 has to come from the launch.
    application.setApplicationIconBadgeNumber(5);
    // The bytes should be stored as lower-case hex text: 0A 1B becomes "0a1b", and so on for all
    // eight.
    application.setTokenSource(std::make_shared<kit::FixedTokenSource>(QByteArray::fromHex("0A1B2C3D4E5F6071")));
    launch();

    kit::Window* window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), QRectF(0, 0, 320, 568));
    EXPECT_EQ(window->rootViewController(), PageManager::shareInstance()->root());
    EXPECT_EQ(application.notificationTypes(), 7);
    EXPECT_EQ(application.badgeHistory().last(), 0);
    EXPECT_FALSE(kit::UserDefaults::standard().contains("pushtoken")) << "the token comes on a later turn";
    kit::test::advance(1);
    EXPECT_FALSE(kit::UserDefaults::standard().contains("pushtoken")) << "asked for once the first frame is up";

    // The second that passed above was not enough, since no frame had been drawn. settle() draws
    // it, which lets the token be asked for, and the next second lets it arrive.
    kit::test::settle();   // the first frame
    kit::test::advance(1);
    EXPECT_EQ(kit::UserDefaults::standard().value("pushtoken").toString(), "0a1b2c3d4e5f6071");
    // Written on the defaults' writer thread; the file has it by the orderly exit.
    delegate->applicationWillTerminate();
    // A separate object on the same path has to read the file, so the check does not rest on what
    // the shared one holds in memory.
    EXPECT_EQ(kit::UserDefaults(kit::UserDefaults::standard().filePath()).stringForKey("pushtoken"), "0a1b2c3d4e5f6071");
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->pageInfo()->ID, "S10000");
    EXPECT_TRUE(top()->bDidAppear());

    app::AppGuider* guide = delegate->guide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->parentWidget(), window);
    EXPECT_EQ(guide->frame(), QRectF(0, 0, 320, 568));
    EXPECT_NE(kit::test::findViewByText("立即使用"), nullptr);
    EXPECT_EQ(guide->pageControl()->numberOfPages(), 4);
    EXPECT_FALSE(top()->isOnScreen() == false) << "the guide is an overlay: the home page stays shown";
    kit::test::renderWindow("app_launch_guide");
}

TEST_F(VTAppDelegateTest, GuidePicturesAfterTheFirstArriveWhenTheGuideMovesEachCentredInItsPage) {
    launch();
    app::AppGuider* guide = delegate->guide();
    ASSERT_NE(guide, nullptr);
    // The first picture is there at once; the others are decoded once the
    // guide is moved, and each lands in its own page.
    auto pictures = [&] {
        // The list is built anew on every call because pictures are added over time. The cast
        // leaves out subviews that are not pictures.
        QList<kit::ImageView*> views;
        for (QWidget* w : guide->scrollView()->subviews())
            if (auto* v = qobject_cast<kit::ImageView*>(w)) views << v;
        return views;
    };
    kit::test::settle();
    EXPECT_EQ(pictures().size(), 1);
    // Moves the guide by one page of 320, which sets off the decoding of the rest. When that ends
    // is not fixed, hence the wait.
    guide->scrollView()->setContentOffset(QPointF(320, 0));
    ASSERT_TRUE(kit::test::waitUntil([&] { return pictures().size() == 4; }));
    QList<double> centres;
    for (kit::ImageView* v : pictures()) {
        EXPECT_FALSE(v->image().isNull());
        centres << v->frame().center().x();
    }
    // The pictures may arrive in any order, so the centres are sorted. Page n, counted from 0, has
    // its centre at 320 * n + 160, which gives 160, 480, 800 and 1120.
    std::sort(centres.begin(), centres.end());
    EXPECT_EQ(centres, QList<double>({160, 480, 800, 1120}));
}

TEST_F(VTAppDelegateTest, TheEnterButtonShowsOverTheLastPictureOnceEveryPictureArrived) {
    launch();
    kit::test::advance(1);
    app::AppGuider* guide = delegate->guide();
    ASSERT_NE(guide, nullptr);
    kit::ScrollView* scroll = guide->scrollView();
    // To the last page; the later pictures are decoded meanwhile and land
    // after the button was placed.
    scroll->setContentOffset(QPointF(960, 0));
    // The offset was set by code and not by a swipe, so the callback that marks the end of one is
    // called by hand. 960 / 320 = 3 is the fourth and last page.
    guide->scrollViewDidEndDecelerating(scroll);
    ASSERT_TRUE(kit::test::waitUntil([&] {
        int pictures = 0;
        for (QWidget* w : scroll->subviews()) pictures += qobject_cast<kit::ImageView*>(w) != nullptr;
        return pictures == 4;
    }));
    kit::test::settle();
    QWidget* enter = kit::test::findViewByText("立即使用");
    ASSERT_NE(enter, nullptr);
    const QString path = kit::test::renderWindow("app_guide_last_page");
    ASSERT_FALSE(path.isEmpty());
    // The button (110–210 × 468–508) is seen: hiding it changes what shows there.
    const QImage shown = kit::Window::keyWindow()->snapshot(1);
    enter->hide();
    const QImage without = kit::Window::keyWindow()->snapshot(1);
    enter->show();
    int changed = 0;
    // Samples a grid inside the button: x from 112 to 204 in steps of 4 gives 24 columns, y from
    // 470 to 502 gives 9 rows, 216 points in all. More than 108 must differ; asking for all of
    // them would fail wherever the picture behind happens to have the button's colour.
    for (int x = 112; x < 208; x += 4)
        for (int y = 470; y < 506; y += 4) changed += shown.pixelColor(x, y) != without.pixelColor(x, y);
    EXPECT_GT(changed, 24 * 9 / 2) << "the pictures cover the button";
    // And it still takes the tap that closes the guide.
    ASSERT_TRUE(kit::test::tap(enter));
    // Just past the closing animation, which takes one second; the flag is stored at its end.
    kit::test::advance(1.1);
    EXPECT_FALSE(app::AppGuider::isDue());
}

TEST_F(VTAppDelegateTest, LaunchRunsItsStepsInOrder) {
    // The hooks as they were, for the tests after this one.
    const auto savedMap = app::AppHooks::startMapManager();
    const auto savedMessaging = app::AppHooks::registerMessagingApp();
    const auto savedCheck = app::AppHooks::startVersionCheck();
    const auto savedActive = app::AppHooks::versionCheckDidBecomeActive();
    QStringList steps;
    // Puts the stage of the launch into words, so that each hook records how far the window had
    // come when it ran. The delegate exists before its window does, and both gaps read as "no
    // window".
    auto windowState = [&] {
        kit::Window* w = delegate ? delegate->window() : nullptr;
        if (!w) return QStringLiteral("no window");
        return QStringLiteral("root %1, %2").arg(w->rootViewController() ? "set" : "unset",
                                                  w->isVisible() ? "visible" : "hidden");
    };
    app::AppHooks::startMapManager() = [&](kit::MapGeneralDelegate* general) {
        steps << "map: " + windowState();
        EXPECT_EQ(general, delegate.get());
    };
    app::AppHooks::registerMessagingApp() = [&](const QString& id) { steps << "messaging " + id; };
    app::AppHooks::startVersionCheck() = [&] { steps << "version check: " + windowState(); };
    app::AppHooks::versionCheckDidBecomeActive() = [&] { steps << "active: " + windowState(); };
    launch();
    // The map kit starts before there is a window. The version check sees the root controller in
    // place but the window still hidden, and the active hook runs once it is visible.
    EXPECT_EQ(steps, QStringList({"map: no window", "messaging wx51c7d2e08b4f9a63", "version check: root set, hidden",
                                  "active: root set, visible"}));
    // The whole history is compared, so a second write of 0 would fail too.
    EXPECT_EQ(kit::Application::shared().badgeHistory(), QList<int>({0}));
    // The replacements refer to this test's locals, so the saved hooks must be back before it
    // returns.
    app::AppHooks::startMapManager() = savedMap;
    app::AppHooks::registerMessagingApp() = savedMessaging;
    app::AppHooks::startVersionCheck() = savedCheck;
    app::AppHooks::versionCheckDidBecomeActive() = savedActive;
}

TEST_F(VTAppDelegateTest, GuideClosesForGoodAfterItsAnimation) {
    launch();
    kit::test::advance(1);
    app::AppGuider* guide = delegate->guide();
    ASSERT_NE(guide, nullptr);

    kit::ScrollView* scroll = guide->scrollView();
    EXPECT_EQ(scroll->contentSize(), QSizeF(4 * 320, 568));
    scroll->setContentOffset(QPointF(640, 0));
    EXPECT_EQ(guide->pageControl()->currentPage(), 0) << "follows only once a swipe has come to rest";
    // Once the swipe has ended the page follows from the offset: 640 / 320 = 2.
    guide->scrollViewDidEndDecelerating(scroll);
    EXPECT_EQ(guide->pageControl()->currentPage(), 2);
    scroll->setContentOffset(QPointF(960, 0));
    // The other way a swipe comes to rest, the end of a drag. It has to move the page control as
    // well: 960 / 320 = 3.
    guide->scrollViewDidEndDragging(scroll, false);
    EXPECT_EQ(guide->pageControl()->currentPage(), 3);

    QWidget* enter = kit::test::findViewByText("立即使用");
    ASSERT_NE(enter, nullptr);
    // Taken before the tap, as the reference for the colours halfway through.
    const QImage before = kit::Window::keyWindow()->snapshot(1);
    ASSERT_TRUE(kit::test::tap(enter));
    // Halfway the guide is seen growing and fading over the home page.
    kit::test::advance(0.5);
    // Half of the one-second animation has passed, so alpha has gone from 1 to about 0.5. The
    // tolerances leave room for the animation's steps.
    EXPECT_NEAR(guide->alpha(), 0.5, 0.05);
    EXPECT_NEAR(guide->transform().m11(), 1.2, 0.02);
    EXPECT_NEAR(guide->transform().m22(), 1.2, 0.02);
    const QImage halfway = kit::Window::keyWindow()->snapshot(1);
    kit::test::renderWindow("S10000-guide-closing");
    // The button (110–210 × 468–508) is drawn 1.2 times as large about the
    // window's centre (160, 284): 100–220 × 505–553.
    // Inside the grown button but outside the button as it was: button
    // colour now, page before; just outside the grown button: page both times.
    auto distance = [](QColor a, QColor b) {
        // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
        // against white. The limits below leave room for the blending of the fading guide with the
        // page under it.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Each edge moves away from the centre by a factor of 1.2: 160 - 50 * 1.2 = 100 and 160 + 50 *
    // 1.2 = 220. So x = 105 and x = 215 lie in the strips the button has just grown into. The
    // point (160, 545) is inside the grown button and faded just as much, which makes it a fair
    // sample of its colour.
    for (QPoint at : {QPoint(105, 530), QPoint(215, 530)}) {
        EXPECT_GT(distance(halfway.pixelColor(at), before.pixelColor(at)), 60) << at.x();
        EXPECT_LT(distance(halfway.pixelColor(at), halfway.pixelColor(160, 545)), 20) << at.x();
    }
    // 5 points beyond the grown edges at 100 and 220. Some change is allowed because the guide is
    // half faded here too.
    for (QPoint at : {QPoint(95, 530), QPoint(225, 530)})
        EXPECT_LT(distance(halfway.pixelColor(at), before.pixelColor(at)), 40) << at.x();
    // This makes 0.9 seconds since the tap, just short of the end; the 0.1 added below completes
    // the animation.
    kit::test::advance(0.4);
    EXPECT_LT(guide->alpha(), 0.1);
    EXPECT_TRUE(app::AppGuider::isDue()) << "stored only when the animation has completed";
    kit::test::advance(0.1);
    EXPECT_FALSE(app::AppGuider::isDue());
    kit::test::settle();
    EXPECT_EQ(delegate->guide(), nullptr);
    EXPECT_EQ(kit::test::findViewByText("立即使用"), nullptr);

    launch();
    // Gives a guide the time to appear, so that its absence means it was not due.
    kit::test::advance(1);
    EXPECT_EQ(delegate->guide(), nullptr);
    kit::test::renderWindow("app_home_placeholder");
}

TEST_F(VTAppDelegateTest, GuidePicturesFollowTheDeviceModel) {
    struct Case { const char* machine; const char* name; const char* firstPicture; };
    // The two iPhone 4 models start with a picture of their own. The rest share the common one,
    // and so does a machine for which deviceString() answers "NO".
    const Case cases[] = {
        {"iPhone3,1", "iPhone 4", "app_guide_5_4.jpg"},
        {"iPhone3,2", "Verizon iPhone 4", "app_guide_5_4.jpg"},
        {"iPhone4,1", "iPhone 4S", "app_guide_5.jpg"},
        {"iPhone1,1", "iPhone 1G", "app_guide_5.jpg"},
        {"iPhone6,2", "NO", "app_guide_5.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        // Changed for every row within one process, so deviceString() has to read the setting each
        // time and not keep its first answer.
        kit::Settings::set("machine", c.machine);
        EXPECT_EQ(app::AppGuider::deviceString(), c.name);
        QStringList names = app::AppGuider::guideImageNames();
        ASSERT_EQ(names.size(), 4);
        EXPECT_EQ(names.first(), c.firstPicture);
        // Every name in the list must lead to a picture in the bundle, not just the first one
        // compared above.
        for (const QString& n : names) EXPECT_FALSE(kit::Bundle::pathForResource("images/" + n).isEmpty()) << n.toStdString();
    }
}

TEST_F(VTAppDelegateTest, BadgeGoesToZeroOnNotificationsAndForegroundAndAFailedRegistrationKeepsTheToken) {
    // Stands for a token from an earlier start. The source below delivers no bytes and an error
    // text, and that must not overwrite it.
    kit::UserDefaults::standard().setValue("pushtoken", "beef");
    auto& application = kit::Application::shared();
    application.setTokenSource(std::make_shared<kit::FixedTokenSource>(QByteArray(), "no push service"));
    launch();
    kit::test::advance(1);
    EXPECT_EQ(kit::UserDefaults::standard().value("pushtoken").toString(), "beef");

    application.setApplicationIconBadgeNumber(3);
    // Starts with a value other than the expected one, so NoData can come only from the completion
    // callback having run.
    kit::BackgroundFetchResult result = kit::BackgroundFetchResult::NewData;
    application.receiveRemoteNotification({{"aps", QVariantMap{{"badge", 9}}}},
                                          [&](kit::BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, kit::BackgroundFetchResult::NoData);
    // The badge was 3 and the notification carries 9; neither survives.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);

    // Set again, so that the next 0 has to come from the trip to the background and back and not
    // from the notification.
    application.setApplicationIconBadgeNumber(2);
    application.enterBackground();
    application.enterForeground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

TEST_F(VTAppDelegateTest, WalletResultIsDecodedFromTheQuery) {
    auto* center = app::QKClientPayCenter::sharePayService();
    // The query is not a key=value list but one percent-encoded JSON text: %7B, %22, %3A and %7D
    // stand for an opening brace, a quote, a colon and a closing brace. The result must be the
    // decoded text.
    center->handleCallbackURL("qermotVantoroSolmereBrackwell://safepay/?%7B%22memo%22%3A%7B%22ResultStatus%22%3A%229000%22%7D%7D");
    ASSERT_EQ(center->handled().size(), 1);
    EXPECT_EQ(center->handled().first().result, R"({"memo":{"ResultStatus":"9000"}})");
    // Without the two slashes, "safepay" is the path of the URL and not its host. The wallet route
    // does not match then, and the call is recorded under the bank card route.
    center->handleCallbackURL("qermotVantoroSolmereBrackwell:safepay");
    EXPECT_EQ(center->handled().last().route, app::QKClientPayCenter::Route::BankCardPlugin) << "no host, no match";
}

TEST_F(VTAppDelegateTest, LaunchStartsTheMapKitAndRegistersWithTheMessagingPlatformOnce) {
    // Both objects are shared by the whole process and other tests launch too, so the counts have
    // to start from nothing here.
    kit::MapManager::shared().resetForTesting();
    kit::MessagingPlatform::shared().resetForTesting();
    launch();
    kit::MapManager& map = kit::MapManager::shared();
    EXPECT_TRUE(map.isStarted());
    EXPECT_EQ(map.startCount(), 1);
    EXPECT_EQ(delegate->mapManager(), &map);
    EXPECT_EQ(map.generalDelegate(), delegate.get());
    EXPECT_EQ(kit::MessagingPlatform::shared().registeredAppIds(), QStringList{"wx51c7d2e08b4f9a63"});
    // Its states come once the first frame is on screen.
    EXPECT_TRUE(kit::test::waitUntil([&] { return map.networkState() != kit::MapManager::Unknown; }));
    EXPECT_NE(map.permissionState(), kit::MapManager::Unknown);
    // An application delegate that goes is no longer the kit's.
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    // The manager lives on after the delegate, so a pointer kept here would point at a destroyed
    // object.
    EXPECT_EQ(map.generalDelegate(), nullptr);
}
