// The application object: delegate order, notices, badge, remote
// notifications, URLs both ways and the exit hook.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/StartGate.h"
#include "kit/foundation/Uuid.h"
#include "kit/net/TlsTrust.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Application.h"
#include "kit/ui/RemoteNotificationTokenSource.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <QStringList>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// Records the callbacks by name in one list. URLs are kept apart in lastURL, so an opened URL
// leaves no entry in calls.
struct Recorder : ApplicationDelegate {
    QStringList calls;
    QString lastURL;
    QByteArray token;
    bool didFinishLaunching(const QVariantMap&) override { calls << "launch"; return true; }
    void applicationDidBecomeActive() override { calls << "active"; }
    void applicationWillResignActive() override { calls << "resign"; }
    void applicationDidEnterBackground() override { calls << "background"; }
    void applicationWillEnterForeground() override { calls << "foreground"; }
    void applicationWillTerminate() override { calls << "terminate"; }
    bool openURL(const QString& url, const QString&) override {
        lastURL = url;
        return true;
    }
    void didRegisterForRemoteNotifications(const QByteArray& t) override { calls << "token"; token = t; }
    void didFailToRegisterForRemoteNotifications(const QString& e) override { calls << "fail:" + e; }
};
} // namespace

TEST(Application, StateChangesReachDelegateAndNoticesInOrder) {
    Recorder d;
    auto& app = Application::shared();
    app.setDelegate(&d);
    QStringList notices;
    // The three notices share one list, so their order can be checked against each other as well
    // as their number.
    for (const QString& name : {Application::didEnterBackgroundNotification(), Application::didBecomeActiveNotification(),
                                Application::didReceiveMemoryWarningNotification()})
        NotificationCenter::defaultCenter().addObserver(name, [&notices](const Notification& n) { notices << n.name; });

    EXPECT_TRUE(app.launch());
    app.enterBackground();
    // A repeated call must be ignored, or "resign", "background" and the notice would appear
    // twice.
    app.enterBackground();   // already there
    app.enterForeground();
    app.simulateMemoryWarning();
    app.terminate();
    // launch() gives the first two entries, entering the background the next two, and returning
    // gives "foreground" and then "active". The memory warning shows only among the notices, as
    // the recorder has no callback for it.
    EXPECT_EQ(d.calls, QStringList({"launch", "active", "resign", "background", "foreground", "active", "terminate"}));
    EXPECT_EQ(notices, QStringList({Application::didBecomeActiveNotification(), Application::didEnterBackgroundNotification(),
                                    Application::didBecomeActiveNotification(),
                                    Application::didReceiveMemoryWarningNotification()}));
}

TEST(Application, RemoteNotificationTokenComesOnTheNextTurnOrFails) {
    Recorder d;
    auto& app = Application::shared();
    app.setDelegate(&d);
    app.registerForRemoteNotifications();
    // The request must return before the delegate hears of it, so nothing may be recorded until
    // the main queue has run.
    EXPECT_TRUE(d.calls.isEmpty());
    kit::test::drainMain();
    EXPECT_EQ(d.calls, QStringList({"token"}));
    EXPECT_EQ(d.token, FixedTokenSource::defaultToken());
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());

    d.calls.clear();
    // A source with an empty token and an error text answers with the failure.
    app.setTokenSource(std::make_shared<FixedTokenSource>(QByteArray(), QStringLiteral("no service")));
    app.registerForRemoteNotificationTypes(NotificationTypeBadge | NotificationTypeSound | NotificationTypeAlert);
    kit::test::drainMain();
    EXPECT_EQ(d.calls, QStringList({"fail:no service"}));
    // The three flags combine to 7, and the types are kept although the registration failed.
    EXPECT_EQ(app.notificationTypes(), 7);

    // Starts at a value other than the expected one, so NoData proves that the completion was
    // called.
    BackgroundFetchResult result = BackgroundFetchResult::NewData;
    app.receiveRemoteNotification({{"aps", QVariantMap{{"badge", 3}}}}, [&](BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, BackgroundFetchResult::NoData);   // the default answer

    app.setApplicationIconBadgeNumber(4);
    app.setApplicationIconBadgeNumber(0);
    // Each change is recorded, including the one back to 0. The 3 from the notification's payload
    // is missing, so receiving it does not set the badge by itself.
    EXPECT_EQ(kit::test::badgeHistory(), QList<int>({4, 0}));
}

TEST(Application, OutgoingURLsOpenOnlyWebAndDialableTextsAndAreRecorded) {
    struct Case { QString text; bool opens; };
    // The scheme is matched without regard to case, and a web address needs a host. A phone number
    // may hold spaces, dashes and a leading plus, but it needs digits, and a semicolon or letters
    // rule it out. Other schemes are refused.
    const Case cases[] = {
        {"https://example.org/app?id=1", true},
        {"HTTP://Example.org/", true},
        {"tel://0571 8765 4321", true},
        {"tel:+86-571-87654321", true},
        {"tel://", false},
        {"tel://12;rm -rf", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"itms-apps://store/app", false},
        {"https://", false},
        {"no scheme at all", false},
    };
    auto& app = Application::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(app.canOpenURL(c.text), c.opens);
        // Opening must agree with the question asked just before it, for accepted and refused
        // texts alike.
        EXPECT_EQ(app.openURL(c.text), c.opens);
    }
    QList<OpenedURL> opened = kit::test::openedURLs();
    // Refused texts are recorded too, while canOpenURL() records nothing: eleven cases give eleven
    // entries. Entry 6 is the javascript text, kept with opened set to false.
    ASSERT_EQ(opened.size(), int(std::size(cases)));
    EXPECT_EQ(opened[2].text, "tel://0571 8765 4321");
    EXPECT_TRUE(opened[2].opened);
    EXPECT_FALSE(opened[6].opened);
}

TEST(Application, IncomingURLsReachTheDelegateAsRawText) {
    Recorder d;
    auto& app = Application::shared();
    EXPECT_FALSE(app.handleIncomingURL("anything://x"));   // no delegate yet
    app.setDelegate(&d);
    // Passing this through QUrl would put the scheme and host in lower case. An app that compares
    // or verifies the text it was sent needs it unchanged, including the escapes and the
    // characters + / =.
    const QString raw = QStringLiteral("MixedCaseScheme://SafePay/?result=%7B%22a%22%3A1%7D&Sign=AbC+/=");
    EXPECT_TRUE(app.handleIncomingURL(raw, "wallet"));
    EXPECT_EQ(d.lastURL, raw);
}

TEST(Application, ExitGoesThroughTheHook) {
    auto& app = Application::shared();
    int seen = -1;
    // The handler takes the place of ending the process, without which the test program itself
    // would stop at the next line.
    app.setExitHandler([&](int status) { seen = status; });
    app.exitProcess(1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(app.exitRequests(), QList<int>({1}));
}

// Setting up the trusted certificates waits, during a launch that shows a
// window, until that window's first frame is drawn; a launch without a
// window holds nothing up.
TEST(Application, TrustSetUpWaitsForTheFirstFrameOfTheLaunch) {
    struct Shower : Recorder {
        std::unique_ptr<Window> window;
        // Starts as true, so the false expected later can only have been written during the
        // launch.
        bool readyDuringLaunch = true;
        bool didFinishLaunching(const QVariantMap& o) override {
            Recorder::didFinishLaunching(o);
            // A setting never set up before in this run.
            Settings::set(QStringLiteral("extraCAFile"), QStringLiteral("/nonexistent/%1.pem").arg(Uuid::hex()));
            // Asked for before any window exists, so the wait must also cover work requested
            // earlier in the same launch.
            TlsTrust::prepare();
            window = std::make_unique<Window>(QRectF(0, 0, 320, 568));
            window->makeKeyAndVisible();
            readyDuringLaunch = TlsTrust::isReady();
            return true;
        }
    };
    Shower shower;
    auto& app = Application::shared();
    app.setDelegate(&shower);
    ASSERT_TRUE(app.launch());
    EXPECT_FALSE(shower.readyDuringLaunch);
    EXPECT_FALSE(startgate::isOpen());
    // Had the set-up been started on the thread pool, it would be finished after this wait, and
    // isReady() would then be true. Without the wait, a slow set-up could pass for one that was
    // never started.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(TlsTrust::isReady()) << "nothing was started before the first frame";
    bool reported = false;
    TlsTrust::whenReady([&] { reported = true; });
    // Turning the event loop lets the window paint. That opens the gate, the set-up then runs, and
    // the callback registered while waiting is called.
    EXPECT_TRUE(kit::test::waitUntil([&] { return startgate::isOpen() && reported; }));
    EXPECT_TRUE(TlsTrust::isReady());
    app.setDelegate(nullptr);
    shower.window.reset();

    Recorder plain;
    app.setDelegate(&plain);
    ASSERT_TRUE(app.launch());
    EXPECT_TRUE(startgate::isOpen()) << "no window shown: nothing waits";
    app.setDelegate(nullptr);
    // Cleared so that later tests do not inherit the path of a file that does not exist.
    Settings::set(QStringLiteral("extraCAFile"), QString());
}

// A window wholly covered by an opaque view (as by the first launch's guide)
// gets no paint of its own: its first frame is that view's paint, and what
// waits for the frame starts in the turn after it, not a second later.
TEST(Application, AWindowCoveredByAnOpaqueViewOpensTheGateWithItsFirstFrame) {
    // Watches for the paint event without taking it: returning false lets the view handle it as
    // usual.
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) seen = true;
            return false;
        }
    };
    struct Shower : Recorder {
        std::unique_ptr<Window> window;
        PaintSeen coverPainted;
        bool didFinishLaunching(const QVariantMap& o) override {
            Recorder::didFinishLaunching(o);
            window = std::make_unique<Window>(QRectF(0, 0, 320, 568));
            auto* cover = new View(QRectF(0, 0, 320, 568));
            cover->setBackgroundColor(Qt::white);
            // Promises Qt that the view fills all its pixels, so Qt need not paint the window
            // beneath. The cover is as large as the window, 320 by 568, so no part of the window
            // is left to paint.
            cover->setAttribute(Qt::WA_OpaquePaintEvent);
            cover->installEventFilter(&coverPainted);
            window->addSubview(cover);
            window->makeKeyAndVisible();
            return true;
        }
    };
    Shower shower;
    auto& app = Application::shared();
    app.setDelegate(&shower);
    ASSERT_TRUE(app.launch());
    EXPECT_FALSE(startgate::isOpen());
    // The filter sees the event before the view does, so this wait ends with the turn in which the
    // cover is painted.
    ASSERT_TRUE(kit::test::waitUntil([&] { return shower.coverPainted.seen; }));
    // A single pass is made on purpose. A gate opened only by a later timer would still be closed
    // at the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(startgate::isOpen());
    app.setDelegate(nullptr);
    // The window goes after the delegate is cleared and before the filter, which is a member of
    // the same object.
    shower.window.reset();
}
