// The login area and the surgery-notice road: a sign-in through the login
// session, the profile the home page loads a second later, the greeting,
// the push connection it starts and a surgery push sent by the sandbox.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "home/HomeLoginView.h"
#include "home/HomePageViewController.h"
#include "push/NBAdapter.h"
#include "push/NBPush.h"
#include "push/NubixPushManager.h"
#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/testing/AlertTesting.h"
#include "kit/testing/Testing.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Label.h"

#include <atomic>

namespace {

// Drives the running app against the sandbox and checks what a sign-in sets off on the home page,
// and what push notices leave in the message store and on the screen. Two observers, registered
// before the launch, count notifications; the tests compare those counts with the sandbox's
// request log, the greeting and the stored messages. Two clocks are in play: advance() moves the
// app's own delays, while replies arrive in real time and are awaited with waitUntil(). A step
// that depends on a delayed request therefore has to advance first and wait afterwards. Some
// notices are sent by the sandbox, others are handed straight to a push manager.
const QString kProfilePath = QStringLiteral("/user/profile/getinfo.json");

class HomeSessionRoadTest : public apptest::ScreenTest {
protected:
    // Counted from before the first launch; the observers hold the counters,
    // not the test, so a notice after the test's end counts nowhere harmful.
    void beforeLaunch() override {
        auto& center = kit::NotificationCenter::defaultCenter();
        m_tokens.emplace_back(center.addObserver(QStringLiteral("loginNubixNotification"),
                                                 [n = m_nubix](const kit::Notification&) { ++*n; }));
        m_tokens.emplace_back(center.addObserver(QStringLiteral("reloadTableView"),
                                                 [n = m_reload](const kit::Notification&) { ++*n; }));
    }
    int nubixNotices() const { return *m_nubix; }
    int reloadNotices() const { return *m_reload; }
    // The returned pointer owns nothing: the local handle is gone on return, so the page lives
    // only as long as others hold it. Fetch it again after a restart. It is null when S10000 is
    // absent or of another class.
    home::HomePageViewController* home() const {
        auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
        return qobject_cast<home::HomePageViewController*>(vc.get());
    }
    // Needs the home page to exist, as nothing here checks for null.
    QString greeting() { return home()->loginView()->headLabel()->text(); }
    int sendSurgeryPush(const QString& userId, const QString& title) {
        return sendPush(userId, {{"title", title}, {"message", "明早八点手术"}});
    }
    // A list returned by value, so call it again after each notice.
    QList<std::shared_ptr<PushMessage>> storedMessages() { return PushMessageManager::shareInstance().messages(); }
    int requestCount(const QString& path) const { return int(requests(path).size()); }

    // Atomic, so an increment stays well defined whichever thread runs the observer.
    std::shared_ptr<std::atomic<int>> m_nubix = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_reload = std::make_shared<std::atomic<int>>(0);
    std::vector<kit::ObserverToken> m_tokens;
};

} // namespace

TEST_F(HomeSessionRoadTest, SignedOutTheAreaGreetsWithoutANameAndStartsNoPush) {
    // The first launch's refresh came within its first second.
    EXPECT_EQ(reloadNotices(), 1);
    // With 0 the app is up but its delays have not moved, so the count is still the 1 of the first
    // launch; the advance(1) below brings it to 2.
    restart(0);
    EXPECT_EQ(reloadNotices(), 1) << "the area refreshes one second after the load";
    advance(1);
    EXPECT_EQ(greeting(), "澄川市栎园妇幼医院欢迎您！");
    EXPECT_EQ(reloadNotices(), 2);
    EXPECT_EQ(nubixNotices(), 0);
    EXPECT_EQ(requestCount(kProfilePath), 0);
    ASSERT_TRUE(kit::test::tap(home()->loginView()->headButton()));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S10017");
}

// The stages build on each other: the page stack and the stored messages carry over, so the
// expected store size goes 1, 2, 3. A stage moved or removed changes the numbers after it.
TEST_F(HomeSessionRoadTest, ASignInLoadsTheProfileGreetsByNameConnectsThePushAndRaisesTheSurgeryAlert) {
    ASSERT_EQ(greeting(), "澄川市栎园妇幼医院欢迎您！");

    ASSERT_TRUE(signIn("13800000001"));   // posts the login notice
    // Runs what the sign-in queued on the main thread, so the 0 below means the request is delayed
    // and not just unprocessed.
    kit::test::drainMain();
    EXPECT_EQ(requestCount(kProfilePath), 0) << "the profile is asked for one second later";
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return greeting() == "张三,澄川市栎园妇幼医院欢迎您！"; }));
    ASSERT_NE(session::UserCenter::shareCenter().profile(), nullptr);
    // The same id addresses the push and ends the key under which the messages are saved.
    const QString userId = session::UserCenter::shareCenter().profile()->userId;
    EXPECT_EQ(nubixNotices(), 1);
    // Compared as raw text, so a change in spacing or in added keys fails here too.
    EXPECT_EQ(requests(kProfilePath).last().toMap().value("body").toString(), R"({"showRealNameVerify":1})");
    // The head picture comes from the sandbox.
    kit::Button* head = home()->loginView()->headButton();
    ASSERT_TRUE(waitUntil([&] {
        // The null check must come before pixel(), which needs a valid image of at least 21 by 51
        // pixels. Polling goes on until the sampled colour is the one of the sandbox's picture.
        const QImage shown = head->backgroundImage(kit::ControlState::Normal).pixels();
        return !shown.isNull() && QColor(shown.pixel(20, 50)) == QColor(180, 210, 240);
    }));

    // The push adapter connected and logged in for this user.
    ASSERT_TRUE(waitUntil([&] { return onPushServer(userId) && NBAdapter::sharedInstance()->pushModule(); }));
    screenshot("S10000-signed-in");

    // Sent only after the wait above has seen this user on the push server.
    ASSERT_EQ(sendSurgeryPush(userId, "手术通知"), 1);
    ASSERT_TRUE(waitUntil([&] { return kit::test::shownAlert() != nullptr; }));
    ASSERT_EQ(storedMessages().size(), 1);
    EXPECT_EQ(storedMessages()[0]->title, "手术通知");
    PushMessageManager::shareInstance().waitForPendingWrites();   // written on its own queue
    EXPECT_FALSE(kit::UserDefaults::standard().value("keyForUserDefaultsForPushMessage" + userId).toList().isEmpty());
    EXPECT_EQ(alertText(), "\n您已预约手术，请到“手术消息”中查看详细信息");
    EXPECT_EQ(kit::test::shownAlert()->buttonTitles(), (QStringList{"取消", "现在就去"}));
    screenshot("S10000-surgery-alert");
    ASSERT_TRUE(pressAlertButton("现在就去"));
    advance(0.5);
    EXPECT_EQ(topPageId(), "S300111");
    // The alert does not open the messages directly: it opens S300111 and hands it S300112 as the
    // page to go to next.
    EXPECT_EQ(topParameters(), (QVariantMap{{"fromPageName", "手术消息"}, {"nextPageId", "S300112"}}));

    // From the card check a second notice goes back first, then opens it again.
    ASSERT_EQ(sendSurgeryPush(userId, "第二条"), 1);
    ASSERT_TRUE(waitUntil([&] { return kit::test::shownAlert() != nullptr; }));
    EXPECT_EQ(storedMessages().size(), 2);
    ASSERT_TRUE(pressAlertButton("现在就去"));
    // Twice the earlier 0.5, because this press causes a step back and then a new opening.
    advance(1);
    EXPECT_EQ(topPageId(), "S300111");
    EXPECT_EQ(topParameters(), (QVariantMap{{"fromPageName", "手术消息"}, {"nextPageId", "S300112"}}));
    auto nav = app::PageManager::shareInstance()->curStack();
    // The id of the top page would look the same with a second S300111 stacked on the first, so
    // the whole stack is counted.
    int cardChecks = 0;
    for (const auto& vc : nav->viewControllers())
        if (auto* pm = qobject_cast<app::PMViewController*>(vc.get()); pm && pm->pageInfo() && pm->pageInfo()->ID == "S300111") ++cardChecks;
    EXPECT_EQ(cardChecks, 1);

    // While the surgery-message page tops the stack the home page leaves notices alone.
    open("S300112");
    ASSERT_EQ(topPageId(), "S300112");
    ASSERT_EQ(sendSurgeryPush(userId, "第三条"), 1);
    // An alert that must not appear gives no condition to wait for, so the network simply gets 500
    // ms.
    letTheNetworkRun(500);
    // The surgery page stores it itself, once.
    EXPECT_EQ(storedMessages().size(), 3);
    EXPECT_EQ(kit::test::shownAlert(), nullptr);

    // Signing out: a second later the signed-out look, and no push notice.
    const int before = nubixNotices();
    signOut();
    // Just past the one-second delay of the refresh.
    advance(1.1);
    EXPECT_EQ(greeting(), "澄川市栎园妇幼医院欢迎您！");
    EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
    EXPECT_EQ(nubixNotices(), before);
}

TEST_F(HomeSessionRoadTest, NoticesFromThePushQueueAreStoredOnceEachInOrderAndAlertedOnTheMainThread) {
    ASSERT_TRUE(signIn("13800000003"));
    // The sign-in outlasts the restart: the profile below loads without a second one.
    restart();
    ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
    const QString userId = session::UserCenter::shareCenter().profile()->userId;
    // Delivered on a worker thread, as the push client does.
    auto pushManager = std::make_shared<NubixPushManager>();
    // The owner has to be the user signed in now, or the notices would go to another account's
    // list and raise no alert.
    pushManager->setLoginUserId(userId);
    kit::SerialQueue pushQueue(QStringLiteral("test.push"));
    pushQueue.async([pushManager] {
        for (int i = 1; i <= 3; ++i) {
            auto push = std::make_shared<NBPush>();
            push->module = NubixPushManager::surgeryModule();
            push->setContext(QVariantMap{{"title", QStringLiteral("通知%1").arg(i)}, {"message", "m"}, {"time", "1434067200000"}});
            // The stored time comes from this date and not from the "time" text above: for i = 1
            // it is 1434067200001, while the text ends in 0.
            push->date = qint64(1434067200000) + i;
            pushManager->pushNotificationWithNbpush(push);
        }
        // Not a push: no store, but still the alert.
        kit::NotificationCenter::defaultCenter().post(NubixPushManager::notifyNotification(), QVariant());
    });
    // The worker is finished but the main queue has not been drained yet, so an alert visible at
    // this point would have been raised on the worker.
    pushQueue.waitUntilIdle();
    EXPECT_TRUE(kit::AlertController::visibleAlerts().isEmpty()) << "no alert off the main thread";
    // Two passes, so that blocks queued by the first also get their turn.
    kit::test::drainMain();
    kit::test::drainMain();
    ASSERT_EQ(storedMessages().size(), 3);
    // Newest first: the order of arrival was kept.
    EXPECT_EQ(storedMessages()[0]->title, "通知3");
    EXPECT_EQ(storedMessages()[2]->title, "通知1");
    EXPECT_EQ(storedMessages()[2]->time, "1434067200001");
    // Three pushes and the one bare notification make four.
    EXPECT_EQ(kit::AlertController::visibleAlerts().size(), 4);
}

TEST_F(HomeSessionRoadTest, AProfileWithoutNameOrAValidHeadAddressGreetsPlainly) {
    ASSERT_TRUE(signIn("13800000004"));
    // Taken before the restart, so the +1 below covers the profile load of the new launch.
    const int before = nubixNotices();
    restart();
    ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
    EXPECT_EQ(greeting(), "澄川市栎园妇幼医院欢迎您！");
    EXPECT_EQ(nubixNotices(), before + 1);
    EXPECT_EQ(home()->loginView()->headButton()->backgroundImage(kit::ControlState::Normal),
              kit::Image::named("default_header@2x.png"));
    // "reloadProfile" asks again at once, without the delay.
    const int asked = requestCount(kProfilePath);
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
    kit::test::drainMain();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kProfilePath) == asked + 1; }));
}

// Both halves hold the profile reply back for 1.5 seconds and change the account in that gap.
TEST_F(HomeSessionRoadTest, AProfileReplyAfterASignOutOrAnAccountSwitchFillsNothing) {
    const QString plain = QStringLiteral("澄川市栎园妇幼医院欢迎您！");
    // Signed out while the profile is on its way.
    ASSERT_TRUE(signIn("13800000001"));
    int asked = requestCount(kProfilePath);
    // Set before advance(1) releases the request. "once" limits the delay to that request, so
    // later profile loads answer normally.
    fault(kProfilePath, "delay", {{"delayMs", 1500}, {"once", true}});
    advance(1);
    // The request must be in the log before the sign-out; otherwise the sign-out could come before
    // it and no late reply would be tested.
    ASSERT_TRUE(waitUntil([&] { return requestCount(kProfilePath) >= asked + 1; }));
    int nubix = nubixNotices();
    signOut();
    // Waits until the held reply has really been answered. Without this the checks below would
    // pass merely because nothing had arrived.
    ASSERT_TRUE(waitForAnswer(kProfilePath, asked + 1));
    letTheNetworkRun(200);
    EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr);
    EXPECT_EQ(greeting(), plain);
    EXPECT_EQ(nubixNotices(), nubix) << "no push login for a signed-out user";

    // Another account signs in while the first one's profile is on its way.
    ASSERT_TRUE(signIn("13800000001"));
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return greeting() == "张三," + plain; }));
    asked = requestCount(kProfilePath);
    fault(kProfilePath, "delay", {{"delayMs", 1500}, {"once", true}});
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("reloadProfile"));
    kit::test::drainMain();
    ASSERT_TRUE(waitUntil([&] { return requestCount(kProfilePath) >= asked + 1; }));
    signOut();
    // No advance follows yet, so the second account's own load is still a second away and a
    // profile showing up now could only be the first one's.
    ASSERT_TRUE(signIn("13800000003"));
    nubix = nubixNotices();
    ASSERT_TRUE(waitForAnswer(kProfilePath, asked + 1));
    letTheNetworkRun(200);
    EXPECT_EQ(session::UserCenter::shareCenter().profile(), nullptr) << "the first account's profile is not the second's";
    EXPECT_EQ(nubixNotices(), nubix);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return greeting() == "李四," + plain; }));
    // Exactly one more: the second account's own profile starts its push login, the late reply
    // added none.
    EXPECT_EQ(nubixNotices(), nubix + 1);
}

TEST_F(HomeSessionRoadTest, ALateNoticeForTheLastAccountIsStoredForItNotForTheOneSignedInNow) {
    auto signedInUser = [&](const QString& account) {
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this lambda returns
        // a string. A failure yields an empty id, which the callers check for.
        EXPECT_TRUE(signIn(account));
        advance(1);
        EXPECT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
        const auto profile = session::UserCenter::shareCenter().profile();
        return profile ? kit::stringValue(profile->userId) : QString();
    };
    // A notice as the push client delivers it on the push login made for `owner`.
    auto notice = [](const QString& title, const QString& owner) {
        auto push = std::make_shared<NBPush>();
        push->module = NubixPushManager::surgeryModule();
        push->setContext(QVariantMap{{"title", title}, {"message", "明早八点手术"}});
        push->date = qint64(1434067200000);
        auto pushManager = std::make_shared<NubixPushManager>();
        pushManager->setLoginUserId(owner);
        pushManager->pushNotificationWithNbpush(push);
        kit::test::drainMain();
        kit::test::drainMain();
    };
    const QString first = signedInUser("13800000001");
    ASSERT_FALSE(first.isEmpty());
    signOut();
    const QString second = signedInUser("13800000003");
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NE(first, second);

    notice("给张三的通知", first);
    EXPECT_TRUE(storedMessages().isEmpty()) << "not in the list of the account signed in now";
    EXPECT_EQ(kit::test::shownAlert(), nullptr) << "nor an alert for someone else's surgery";
    PushMessageManager::shareInstance().waitForPendingWrites();
    // The key ends in the first account's id, so the notice was saved for its owner although
    // someone else is signed in.
    EXPECT_EQ(kit::UserDefaults::standard().value("keyForUserDefaultsForPushMessage" + first).toList().size(), 1);

    notice("给李四的通知", second);
    ASSERT_EQ(storedMessages().size(), 1);
    EXPECT_EQ(storedMessages()[0]->title, "给李四的通知");
    EXPECT_NE(kit::test::shownAlert(), nullptr);

    // Back as the first account, its notice is there.
    signOut();
    EXPECT_EQ(signedInUser("13800000001"), first);
    ASSERT_TRUE(waitUntil([&] { return storedMessages().size() == 1; }));
    // The second account's list also held one message, so the title, not the size, proves that the
    // list was switched.
    EXPECT_EQ(storedMessages()[0]->title, "给张三的通知");
}
