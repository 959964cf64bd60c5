// The start-up version check, the store update checker and version order.

#include "CoreFixture.h"

#include "app/AppHooks.h"
#include "app/UpdateCheckAnswer.h"
#include "app/UpdateChecker.h"
#include "app/VersionChecker.h"
#include "app/VersionNumber.h"
#include "net/VantoroHttpClient.h"
#include "net/NetUI.h"
#include "net/VantoroHttpClientNew.h"

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"
#include "ui/VTAlertView.h"

using namespace coretest;
using app::VersionChecker;

namespace {

// Checks how a server record or a store answer turns into an alert, a delegate call or silence.
// check() sets the installed version, has the stub answer with one record and runs the launch
// hook; the tests then read the recorded alerts and press their buttons to see what is opened or
// exited. The store tests feed UpdateChecker through the same stub, or directly, and take its
// verdict from a Delegate or by way of UpdateCheckAnswer. The installed version is bundle-wide
// state and must be set before a check starts.
class VersionCheckerTest : public CoreFixture {
protected:
    // Runs the launch check with the installed version and the record.
    void check(const QString& installed, const QByteArray& record) {
        kit::Bundle::setInfoValue("CFBundleShortVersionString", installed);
        // The record is captured by value because the handler stays in the stub after this call
        // has returned.
        stub->handler = [record](const StubRequest&) { return json(record); };
        app::AppHooks::startVersionCheck()();
        ASSERT_TRUE(waitRequests(1));
        // The predicate is never true, so this runs for the full 50 ms. A record that leads to no
        // alert gives nothing to wait for, and callers must be able to trust an empty alert list.
        kit::test::waitUntil([] { return false; }, 50);
        kit::test::drainMain();
    }
};

struct Delegate : app::UpdateCheckerDelegate {
    QList<bool> answers;
    void updateCheck(app::UpdateChecker&, bool shouldUpdate) override { answers << shouldUpdate; }
};

} // namespace

// Parts compare as numbers, so 2.10 is above 2.9 although it sorts lower as text. Absent parts
// count as zero: 2.1 equals 2.1.0, and an empty version equals 0.
TEST(VersionNumber, ComparesDotSeparatedNumbers) {
    struct Case { const char* a; const char* b; int order; };
    const Case cases[] = {
        {"2.10", "2.9", 1}, {"2.1", "2.1.0", 0}, {"2.1.3", "2.1.5", -1}, {"2.0", "2.0.1", -1},
        {"10.0", "9.9", 1}, {"", "0", 0}, {"2.1", "", 1}, {" 3", "3.0.0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(app::VersionNumber::compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST_F(VersionCheckerTest, DecidesBetweenForcedOptionalAndNoAlert) {
    struct Case {
        const char* installed;
        QByteArray record;
        const char* expected;   // alert title, or "" for none
    };
    // An installed version equal to lowestVersion gets no alert, even with 3.0 out. Above it, a
    // newer versionName gives the optional alert; below it, the forced one, as 2.9 is below 2.10.
    // Without lowestVersion the update stays optional. A non-zero code, here sent as a string, or
    // a record that is no object silences the check.
    const Case cases[] = {
        {"2.1", R"({"code":0,"lowestVersion":"2.1","versionName":"3.0","downUrl":"https://dl.test/a"})", ""},
        {"2.1", R"({"code":0,"lowestVersion":"2.0","versionName":"2.1.9","downUrl":"https://dl.test/a"})", "发现新版本"},
        {"2.9", R"({"code":0,"lowestVersion":"2.10","versionName":"2.10","downUrl":"https://dl.test/a"})", "提示"},
        {"2.9", R"({"code":0,"versionName":"2.10","downUrl":"https://dl.test/a"})", "发现新版本"},
        {"3.0", R"({"code":0,"lowestVersion":"2.0","versionName":"3.0"})", ""},
        {"1.0", R"({"code":"5","lowestVersion":"2.0","versionName":"3.0"})", ""},
        {"1.0", R"(["not","an","object"])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        restart();
        // Alerts left from the previous row would break both the empty check and the count of one
        // below.
        ui.alerts.clear();
        stub->requests.clear();
        check(c.installed, c.record);
        if (QString(c.expected).isEmpty()) {
            EXPECT_TRUE(ui.alerts.isEmpty());
            EXPECT_FALSE(net::VantoroHttpClient::shareClient().appVersionTooLow());
            continue;
        }
        ASSERT_EQ(ui.alerts.size(), 1);
        EXPECT_EQ(ui.alerts[0].title, QString(c.expected));
    }
}

TEST_F(VersionCheckerTest, OptionalAlertShowsVersionAndNotesAndOffersTheDownload) {
    check("2.0", R"({"code":0,"lowestVersion":"1.0","versionName":"2.1","desc":"修复问题","downUrl":"https://dl.test/app"})");
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts[0].message, QString("版本号:2.1\n更新内容:修复问题"));
    EXPECT_EQ(ui.alerts[0].left, QString("取消"));
    ui.alerts[0].press("取消");
    EXPECT_TRUE(ui.opened.isEmpty());
    // The record of an alert can be pressed again, so one alert serves to try both buttons.
    ui.alerts[0].press("下载");
    EXPECT_EQ(ui.opened, QList<QUrl>{QUrl("https://dl.test/app")});
    EXPECT_FALSE(VersionChecker::shared().needForceUpdate());
}

TEST_F(VersionCheckerTest, ForcedUpdateClosesBothClientsAndOffersOnlyLeavingOrTheDownload) {
    // A request still out when the check decides is cancelled.
    stub->handler = [](const StubRequest& r) {
        StubReply reply = json(R"({"code":0,"lowestVersion":"2.0","versionName":"2.1","downUrl":"https://dl.test/app"})");
        // The handler answers both requests, but only the pending one is held back; the version
        // check gets its record at once.
        reply.hold = r.path() == "/pending.json";
        return reply;
    };
    auto pending = std::make_shared<Call>();
    net::VantoroHttpClient::shareClient().POST("/pending.json", QVariantMap{}, recorder(pending));
    ASSERT_TRUE(waitRequests(1));
    kit::Bundle::setInfoValue("CFBundleShortVersionString", "1.0");
    app::AppHooks::startVersionCheck()();
    // check() would replace the handler above, and its wait for one request would already be met
    // by the pending one, so this test starts the hook itself and waits for the alert.
    ASSERT_TRUE(kit::test::waitUntil([&] { return !ui.alerts.isEmpty(); }));
    ASSERT_TRUE(wait(pending));
    // The test never releases the held reply, so this result comes from the client and not from
    // the stub.
    EXPECT_EQ(pending->result->codeValue(), -9999);
    ASSERT_EQ(ui.alerts.size(), 1);
    // A copy, because the later alerts grow the list and could leave a reference into it dangling.
    const AlertRecord alert = ui.alerts[0];
    EXPECT_EQ(alert.message, QString("您的版本过低,已经无法使用,请立即更新!"));
    EXPECT_EQ(alert.left, QString("退出"));
    EXPECT_EQ(alert.right, QString("下载"));
    EXPECT_TRUE(VersionChecker::shared().needForceUpdate());
    EXPECT_TRUE(net::VantoroHttpClient::shareClient().appVersionTooLow());
    EXPECT_TRUE(net::VantoroHttpClientNew::shareClient().appVersionTooLow());

    // Nothing comes back on becoming active before the download was chosen.
    app::AppHooks::versionCheckDidBecomeActive()();
    EXPECT_EQ(ui.alerts.size(), 1);
    alert.press("下载");
    EXPECT_EQ(ui.opened, QList<QUrl>{QUrl("https://dl.test/app")});
    app::AppHooks::versionCheckDidBecomeActive()();
    app::AppHooks::versionCheckDidBecomeActive()();
    // The first alert plus one for each of the two activations after the download was chosen.
    ASSERT_EQ(ui.alerts.size(), 3);
    EXPECT_EQ(ui.alerts[2].title, QString("提示"));
    ui.alerts[2].press("退出");
    EXPECT_EQ(ui.exits, QList<int>{1});
}

// The alert still appears for a file: address, but its download button opens nothing and the
// update stays due.
TEST_F(VersionCheckerTest, DownloadAddressesOpenOnlyWhenTheyAreWebAddresses) {
    check("1.0", R"({"code":0,"lowestVersion":"2.0","downUrl":"file:///etc/passwd"})");
    ASSERT_EQ(ui.alerts.size(), 1);
    ui.alerts[0].press("下载");
    EXPECT_TRUE(ui.opened.isEmpty());
    EXPECT_TRUE(VersionChecker::shared().needShowUpdate());
}

TEST_F(VersionCheckerTest, StoreCheckerReportsToItsDelegate) {
    // The store checker compares against CFBundleVersion, not the short version string that
    // check() sets.
    kit::Bundle::setInfoValue("CFBundleVersion", "2.0");
    struct Case { QByteArray answer; bool newer; };
    // 10.0 is newer than 2.0 only when compared as numbers. Empty results, an entry that is no
    // object and a bare JSON string must still produce an answer, false, or the delegate would
    // wait forever.
    const Case cases[] = {
        {R"({"results":[{"version":"2.0.1","trackViewUrl":"https://store.test/a"}]})", true},
        {R"({"results":[{"version":"10.0"}]})", true},
        {R"({"results":[{"version":"2.0"}]})", false},
        {R"({"results":[]})", false},
        {R"({"results":["x"]})", false},
        {R"("fragment")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        app::UpdateChecker checker;
        Delegate delegate;
        checker.setDelegate(&delegate);
        const QByteArray answer = c.answer;
        stub->handler = [answer](const StubRequest&) {
            StubReply r = json(answer);
            // The JSON must be accepted under this content type too.
            r.contentType = "text/javascript";
            return r;
        };
        checker.startUpdate();
        ASSERT_TRUE(kit::test::waitUntil([&] { return !delegate.answers.isEmpty(); }));
        EXPECT_EQ(delegate.answers, QList<bool>{c.newer});
        // With a delegate set, the checker leaves the alert to it.
        EXPECT_TRUE(ui.alerts.isEmpty());
    }
}

TEST_F(VersionCheckerTest, ForcedStoreCheckShowsNothingWhenNotNewerOrUnreachable) {
    kit::Bundle::setInfoValue("CFBundleVersion", "2.0");
    stub->handler = [](const StubRequest&) { return json(R"({"results":[]})"); };
    app::UpdateChecker::shareCheker().startForceUpdate();
    ASSERT_TRUE(waitRequests(1));
    kit::test::waitUntil([] { return false; }, 100);
    stub->handler = [](const StubRequest&) { return json("{}", 500); };
    app::UpdateChecker::shareCheker().startForceUpdate();
    // Requests add up over the test, so the second check is awaited as number two.
    ASSERT_TRUE(waitRequests(2));
    kit::test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(ui.alerts.isEmpty());
}

TEST_F(VersionCheckerTest, SettingsPageAnswersAfterHalfASecond) {
    app::UpdateChecker checker;
    app::UpdateCheckAnswer answer;
    answer.updateCheck(checker, false);
    EXPECT_EQ(ui.dismissals, 1);
    // 0.4 s is still short of the delay; the next 0.1 s completes the half second. The dismissal
    // above does not wait for it.
    kit::test::advance(0.4);
    EXPECT_TRUE(ui.successes.isEmpty());
    kit::test::advance(0.1);
    EXPECT_EQ(ui.successes, QStringList{"您已经是最新版本"});
    answer.updateCheck(checker, true);
    kit::test::advance(0.5);
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts[0].title, QString("更新提醒"));
    EXPECT_EQ(ui.alerts[0].message, QString("发现新版本，是否现在更新？"));
    EXPECT_EQ(ui.alerts[0].right, QString("更新"));
}

TEST_F(VersionCheckerTest, SettingsPageAnswerOfACheckerGoneMeanwhileDoesNothing) {
    // The checker ends during the half second, or between the alert and the
    // press of its button: nothing shows, nothing opens, nothing crashes.
    {
        auto checker = std::make_unique<app::UpdateChecker>();
        app::UpdateCheckAnswer answer;
        answer.updateCheck(*checker, false);
        answer.updateCheck(*checker, true);
        // Both answers are still waiting out their half second when the checker goes.
        checker.reset();
        kit::test::advance(1);
        EXPECT_TRUE(ui.successes.isEmpty());
        EXPECT_TRUE(ui.alerts.isEmpty());
    }
    auto checker = std::make_unique<app::UpdateChecker>();
    // Hands over a store answer without a request, which gives the checker the address that the
    // alert's button opens.
    checker->doSomethingForUpdate(R"({"results":[{"version":"9.9","trackViewUrl":"https://store.test/app"}]})");
    app::UpdateCheckAnswer answer;
    answer.updateCheck(*checker, true);
    // Two alerts are needed: one pressed while the checker lives, the other after it is gone.
    answer.updateCheck(*checker, true);
    kit::test::advance(0.5);
    ASSERT_EQ(ui.alerts.size(), 2);
    ui.alerts[0].press("更新");
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(ui.opened[0].toString(), QString("https://store.test/app"));
    checker.reset();
    ui.alerts[1].press("更新");
    EXPECT_EQ(ui.opened.size(), 1);
}

TEST_F(VersionCheckerTest, TheDownloadGoesToTheApplicationsOpenerByDefault) {
    kit::Application::shared().resetForTesting();
    // With these hooks empty, opening and exiting go through to kit::Application, whose own
    // records are read at the end.
    net::NetUI::canOpenURL() = nullptr;
    net::NetUI::openURL() = nullptr;
    net::NetUI::exitProcess() = nullptr;
    net::NetUI::reset();
    ui::VTAlertView::reset();
    check("1.0", R"({"code":0,"lowestVersion":"2.0","downUrl":"https://dl.test/app"})");
    // The app's own alert view shows the forced update.
    ASSERT_FALSE(ui::VTAlertView::records().isEmpty());
    EXPECT_EQ(ui::VTAlertView::records().last().title, QString("提示"));
    EXPECT_EQ(ui::VTAlertView::records().last().leftButton, QString("退出"));
    EXPECT_EQ(ui::VTAlertView::records().last().rightButton, QString("下载"));
    ASSERT_TRUE(ui::VTAlertView::pressButton("下载"));
    kit::test::advance(0.5);
    app::AppHooks::versionCheckDidBecomeActive()();
    kit::test::advance(0.5);
    ASSERT_TRUE(ui::VTAlertView::pressButton("退出"));
    kit::test::advance(0.5);
    ui::VTAlertView::reset();
    const auto opened = kit::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].text, QString("https://dl.test/app"));
    EXPECT_EQ(kit::Application::shared().exitRequests(), QList<int>{1});
    // The application object is shared by the whole process, so its records are cleared for later
    // tests.
    kit::Application::shared().resetForTesting();
}
