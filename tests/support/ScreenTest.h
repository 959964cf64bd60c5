#pragma once
// The screen test harness: the real application (its delegate, the shipped
// page lists, every subsystem's screens) against the sandbox process, driven
// in the words of a person using the app.
//
//     class NewsTest : public apptest::ScreenTest {};
//
//     TEST_F(NewsTest, OpensAnArticle) {
//         open("S10034");
//         ASSERT_TRUE(waitForAnswer("/external/news/articleList.json"));
//         ASSERT_TRUE(tap("孕期营养：常见误区（25）"));
//         ASSERT_TRUE(waitForAnswer("/external/news/article.json"));
//         EXPECT_TRUE(seesText("健康资讯"));
//         screenshot("S10035-article");
//     }
//
// The sandbox starts once per suite on free ports; before each test it goes
// back to its seed and the app's singletons to their first state, then the
// app launches with the first-launch guide already seen.

#include "sandbox/testing/SandboxProcess.h"

#include "app/PMViewController.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace app {
class VTAppDelegate;
}
namespace kit {
class TableView;
class TableViewCell;
}

namespace apptest {

class ScreenTest : public ::testing::Test {
public:
    // A seeded account ("13800000001", password "123456").
    static QString seededAccount() { return QStringLiteral("13800000001"); }
    static QString seededPassword() { return QStringLiteral("123456"); }

protected:
    ScreenTest();
    ~ScreenTest() override;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // What the phone and the back-end hold before the app starts (a stored
    // sign-in, a fault): runs in SetUp after the sandbox's reset, before the
    // launch.
    virtual void beforeLaunch() {}

    // --- going places ---
    // Opens a page by id through the router, as a tile or link would, and
    // lets its transition end.
    void open(const QString& pageId, const QVariantMap& params = {});
    // The router's back action (the back button of the top screen).
    void goBack();
    // Another application opens `url` in this one (a link or a payment
    // return); the app's answer.
    bool openLink(const QString& url);
    // Signs in through the session with a seeded account; true on success
    // (at most 30 s of real time; an answer after that changes nothing here).
    bool signIn(const QString& account = seededAccount(), const QString& password = seededPassword());
    // Signs out through the session.
    void signOut();
    // Quits the app and starts it again: what it stored (the sign-in, the
    // chosen campus, messages) stays, everything in memory is new. Then lets
    // `seconds` of the app's clock pass (0: only the first frame).
    void restart(double seconds = 1);

    // --- touching ---
    // Taps the control, or the table row, that shows `text` (exactly, else
    // the one whose text contains it); false when nothing shows it or it
    // cannot be tapped.
    bool tap(const QString& text);
    // Types into the text field whose placeholder is `field`, or the one
    // beside the label that reads `field`.
    bool type(const QString& field, const QString& text);
    // Scrolls the top screen's table until the row is in view; its cell.
    kit::TableViewCell* scrollTo(int section, int row = 0);

    // --- reading ---
    // Every text on screen, back to front (labels, buttons, fields, alerts).
    QStringList textsOnScreen() const;
    bool seesText(const QString& text) const;
    // The alert on top, as "title\nmessage" (the app's own or the system's);
    // empty when none shows.
    QString alertText() const;
    // Presses a button of the alert on top.
    bool pressAlertButton(const QString& title);
    // What the progress view shows now (empty when hidden), and every text
    // it showed in this test.
    QString progressText() const;
    bool progressShows() const;
    QStringList progressHistory() const;
    void forgetProgressHistory();
    QString title() const;
    app::PMViewController* topScreen() const;
    QString topPageId() const;
    // The parameters the top page was opened with.
    QVariantMap topParameters() const;
    template <class T>
    T* screenAs() const { return qobject_cast<T*>(topScreen()); }
    kit::TableView* table() const;

    // --- the back-end ---
    sandbox::SandboxProcess& sandbox() const { return *s_sandbox; }
    // Waits (real time, at most `ms`) until the sandbox has answered `count`
    // requests to `path` in this test and the app has taken the answers in.
    bool waitForAnswer(const QString& path, int count = 1, int ms = 10000);
    // The requests to `path` the sandbox logged in this test, oldest first.
    QVariantList requests(const QString& path) const;
    // The header `name` (any case) of the last request to `path`; "<none>"
    // when there was no request, empty when it had no such header.
    QString lastHeader(const QString& path, const QString& name) const;
    // The push server sends `notice` to `userId`; how many connections it went to.
    int sendPush(const QString& userId, const QVariantMap& notice);
    // Whether `userId` is logged in on the push server.
    bool onPushServer(const QString& userId) const;
    // Lets real time pass (at most `ms`) with the network running, until
    // `done` holds; for things that must not happen, wait with no `done`.
    bool waitUntil(const std::function<bool()>& done, int ms = 10000);
    void letTheNetworkRun(int ms) { waitUntil([] { return false; }, ms); }
    // Adds a fault for `path` (see the sandbox's /ctl/fault): "status",
    // "unparsable", "drop", "code", ... with its further keys.
    void fault(const QString& path, const QString& kind, const QVariantMap& more = {});
    void clearFaults();

    // --- time and pictures ---
    // Moves the app's manual clock (delays, timers, animations).
    void advance(double seconds);
    // Saves the window as build/test-output/<name>.png; the file's path.
    QString screenshot(const QString& name);

    app::VTAppDelegate* delegate() const { return m_delegate.get(); }

private:
    void launch(double seconds = 1);
    void quit();
    int answered(const QString& path) const;

    static inline sandbox::SandboxProcess* s_sandbox = nullptr;
    static inline QString s_startError;
    std::unique_ptr<app::VTAppDelegate> m_delegate;
};

} // namespace apptest
