// The executable's wiring: a second start hands its URL to the first and
// ends; a first start opens its own URL once launched; the desktop's app
// states and quitting reach the application.

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationMain.h"

#include <QGuiApplication>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// All calls go into one list, so the order between launching, state changes and URLs can be
// compared.
struct RecordingDelegate : ApplicationDelegate {
    QStringList log;
    bool didFinishLaunching(const QVariantMap&) override {
        log << "launched";
        return true;
    }
    void applicationWillResignActive() override { log << "resign"; }
    void applicationDidEnterBackground() override { log << "background"; }
    void applicationDidBecomeActive() override { log << "active"; }
    void applicationWillTerminate() override { log << "terminate"; }
    bool openURL(const QString& url, const QString&) override {
        log << "open " + url;
        return true;
    }
};

// Builds options whose factory counts the delegates it makes. The factory keeps the pointer, so
// the counter must outlive the host.
ApplicationMainOptions options(int* made) {
    return {QStringLiteral("test"), [made] {
                ++*made;
                return std::make_unique<RecordingDelegate>();
            },
            {},
            {}};
}

// The cast holds because the factory above makes only this type. The host must have started and
// made its delegate, or there is nothing to read.
QStringList logOf(const ApplicationHost& host) { return static_cast<RecordingDelegate*>(host.delegate())->log; }

} // namespace

TEST(ApplicationHost, ASecondStartHandsItsURLToTheFirstAndEnds) {
    const QString channel = Bundle::dataDirectory() + QStringLiteral("/host.sock");
    int made = 0;
    ApplicationHost first(options(&made), channel);
    ASSERT_TRUE(first.start({QStringLiteral("app"), QStringLiteral("--open-url=x://own")}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Application::shared().delegate(), first.delegate());
    test::drainMain();
    EXPECT_EQ(logOf(first), (QStringList{"launched", "active", "open x://own"}));

    // Sharing the channel path is what makes this host find the first one.
    ApplicationHost second(options(&made), channel);
    bool ended = false;
    // false tells the caller not to go on running; the callback then says when the URL has been
    // handed over and the process may end.
    EXPECT_FALSE(second.start({QStringLiteral("app"), QStringLiteral("--open-url=x://handed")}, [&] { ended = true; }));
    EXPECT_FALSE(ended) << "the hand-over ends on a later turn";
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_EQ(made, 1) << "the ending start makes no delegate";
    // Waited for separately, as the second host may be done before the first has handled the URL.
    // Three entries were logged before, so the new one is the fourth.
    ASSERT_TRUE(test::waitUntil([&] { return logOf(first).size() == 4; }));
    EXPECT_EQ(logOf(first).last(), QStringLiteral("open x://handed"));
}

TEST(ApplicationHost, DesktopStatesAndQuittingReachTheApplication) {
    int made = 0;
    auto host = std::make_unique<ApplicationHost>(options(&made), Bundle::dataDirectory() + QStringLiteral("/s.sock"));
    ASSERT_TRUE(host->start({QStringLiteral("app")}));
    auto* qtApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(qtApp, nullptr);
    // Inactive gives "resign", Hidden "background" and Active "active". The earlier "active" in
    // the log comes from the launch itself.
    emit qtApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qtApp->applicationStateChanged(Qt::ApplicationHidden);
    emit qtApp->applicationStateChanged(Qt::ApplicationActive);
    // aboutToQuit is a private signal that outside code cannot emit, so it is invoked by name. The
    // direct connection makes its receivers run before the log is read.
    QMetaObject::invokeMethod(qtApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(logOf(*host), (QStringList{"launched", "active", "resign", "background", "active", "terminate"}));
    // Gone, the host leaves the application without a delegate and stops
    // listening to the desktop.
    host.reset();
    EXPECT_EQ(Application::shared().delegate(), nullptr);
    // The log went with the host, so this only exercises the signal once more, with no receiver of
    // the host left to run.
    emit qtApp->applicationStateChanged(Qt::ApplicationInactive);
}
