/*
 * Builds a fresh router for each test from two property lists written to a temporary folder, and
 * shows its root in a window. Tests then open pages or go back, which also moves the test clock on
 * until the transitions are over, and read the outcome from the stacks, the pool and the screens.
 * The probe screens write their callbacks into one log shared by all of them, so a test clears it
 * right before the step it wants to watch. The router is a shared instance and is reset both
 * before and after a test.
 */
#pragma once
// A router over small page and stack lists of the test's own, in a shown
// window, with probe screens that log their callbacks.

#include "app/PMViewController.h"
#include "app/PageManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/PropertyList.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ViewControllerRegistry.h"
#include "kit/ui/Window.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// A screen that writes what happens to it into a shared log.
class ProbeScreen : public app::PMViewController {
public:
    // The list lives as long as the program, so entries of one test would reach the next if SetUp
    // did not clear it.
    static QStringList& log() {
        static QStringList l;
        return l;
    }
    // A screen that was not built from a page entry has no page info and logs as "?".
    QString id() const { return pageInfo() ? pageInfo()->ID : QStringLiteral("?"); }
    void viewDidLoad() override {
        app::PMViewController::viewDidLoad();
        log() << id() + ".load";
    }
    void viewWillAppear(bool animated) override {
        app::PMViewController::viewWillAppear(animated);
        // Recorded at this moment because the flag can change later, for instance when another
        // stack covers the screen.
        pushedAtWillAppear = isPush();
        log() << id() + ".willAppear";
        // Runs last, so the code of a test finds the flag and the log entry already in place.
        if (willAppear) willAppear(*this);
    }
    void viewDidAppear(bool animated) override {
        app::PMViewController::viewDidAppear(animated);
        log() << id() + ".didAppear";
    }
    void viewWillDisappear(bool animated) override {
        app::PMViewController::viewWillDisappear(animated);
        log() << id() + ".willDisappear";
    }
    void viewDidDisappear(bool animated) override {
        app::PMViewController::viewDidDisappear(animated);
        log() << id() + ".didDisappear";
    }
    bool hasBackButton() { return navigationItem()->leftBarButtonItem() != nullptr; }
    bool pushedAtWillAppear = false;
    // Runs in each viewWillAppear, as a screen's own code there would.
    static inline std::function<void(ProbeScreen&)> willAppear;
    int resets = 0;       // clean starts of a visit after the first
    int visitEnds = 0;

protected:
    void resetForNewVisit() override { ++resets; }
    void visitDidEnd() override { ++visitEnds; }
};

class RouterFixture : public ::testing::Test {
protected:
    // Stacks: tab "one" (P1), tab "two" (Q1), modal "m1" (M1), modal "m2"
    // (N1), kind 0 "loose" (L1), tab "empty" whose root page does not exist.
    static QVariantList stacks() {
        // The type is a QVariant so that stack "two" can give its kind as the text "1", which must
        // work like the number.
        auto stack = [](const char* id, QVariant type, const char* root) {
            return QVariantMap{{"ID", id}, {"TYPE", type}, {"ROOTID", root}, {"TABNAME", id}};
        };
        return {stack("one", 1, "P1"), stack("two", QStringLiteral("1"), "Q1"), stack("m1", 2, "M1"),
                stack("m2", 2, "N1"), stack("loose", 0, "L1"), stack("empty", 1, "ZZ"),
                QStringLiteral("not a stack")};
    }
    static QVariantList pages() {
        QVariantList list;
        auto page = [&](const char* id, const char* cls, const char* stack) {
            list << QVariantMap{{"ID", id}, {"CLASS", cls}, {"STACKID", stack}};
        };
        for (const char* id : {"P1", "P2", "P3"}) page(id, "ProbeScreen", "one");
        for (const char* id : {"Q1", "Q2"}) page(id, "ProbeScreen", "two");
        for (const char* id : {"M1", "M2"}) page(id, "ProbeScreen", "m1");
        page("N1", "ProbeScreen", "m2");
        page("L1", "ProbeScreen", "loose");
        page("S30030", "ProbeScreen", "one");
        page("S10023", "ProbeScreen", "one");
        page("X1", "NoSuchScreen", "one");
        page("Y1", "ProbeScreen", "nowhere");
        page("D1", "NoSuchScreen", "one");
        page("D1", "ProbeScreen", "one");   // the later entry wins
        list << QVariantMap{{"CLASS", "ProbeScreen"}, {"STACKID", "one"}};   // no id
        return list;
    }

    void SetUp() override {
        ProbeScreen::log().clear();
        app::PageManager::resetForTesting();
        // The class must be known before the router builds the root screens, or they would all be
        // placeholders.
        kit::ViewControllerRegistry::shared().registerClass<ProbeScreen>(QStringLiteral("ProbeScreen"));
        const QString navPath = m_dir.filePath(QStringLiteral("NavigationConfigs.plist"));
        const QString pagePath = m_dir.filePath(QStringLiteral("PageConfigs.plist"));
        write(navPath, stacks());
        write(pagePath, pages());
        pm = app::PageManager::shareInstance();
        pm->setNaviCfgURL(QUrl::fromLocalFile(navPath));
        pm->setPageCfgURL(QUrl::fromLocalFile(pagePath));
        pm->setNaviBarBackColor(kit::rgb(225, 87, 133));
        window = std::make_unique<kit::Window>();
        window->setRootViewController(pm->root());
        window->makeKeyAndVisible();
        // Lets the first screen finish appearing. The log is then cleared again, so a test starts
        // without the entries of the launch.
        kit::test::advance(1);
        ProbeScreen::log().clear();
    }
    void TearDown() override {
        // The hook may refer to locals of the test that are gone by now, so it is cleared before
        // closing the window can cause more callbacks. The window goes before the router whose
        // root it shows.
        ProbeScreen::willAppear = nullptr;
        window.reset();
        app::PageManager::resetForTesting();
    }

    static void write(const QString& path, const QVariantList& list) {
        QFile f(path);
        // A failed ASSERT leaves this helper only. The test is marked as failed, but SetUp carries
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kit::PropertyList::toData(list));
    }

    // Not a plain lookup: a page that is not in the pool is built by this call. The result is null
    // when the page opens a placeholder.
    ProbeScreen* screen(const QString& id) { return dynamic_cast<ProbeScreen*>(pm->viewControllerForID(id).get()); }
    QStringList stackOf(const QString& stackId) {
        QStringList ids;
        for (const auto& vc : pm->navigationForID(stackId)->viewControllers())
            ids << static_cast<ProbeScreen*>(vc.get())->id();
        return ids;
    }
    QString current() { return pm->curStack() ? pm->curStack()->stackInfo()->ID : QString(); }
    QString top() {
        auto* s = dynamic_cast<ProbeScreen*>(pm->topViewController().get());
        // A placeholder on top gives an empty string, just as no screen at all does.
        return s ? s->id() : QString();
    }
    // Opens a page and lets every transition end.
    void go(const QString& id, const QVariantMap& params = {}, const QString& back = {}) {
        pm->gotoPage(id, params, back);
        kit::test::advance(1);
    }
    void back() {
        pm->gotoBackPage();
        kit::test::advance(1);
    }

    // Declared before the window and so destroyed after it; the folder with both lists lasts for
    // the whole test.
    QTemporaryDir m_dir;
    app::PageManager* pm = nullptr;
    std::unique_ptr<kit::Window> window;
};
