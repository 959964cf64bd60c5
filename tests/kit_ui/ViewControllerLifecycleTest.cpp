// Appearance callbacks in the platform's order for every screen change, as
// a router that waits on did-appear relies on.

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationControllerDelegate.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarControllerDelegate.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace kit;

namespace {

// A screen that writes each callback into a shared log.
class Probe : public ViewController {
public:
    // The log is borrowed and must outlive the probe, which may still write to it late in a
    // transition.
    Probe(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override {
        // The stack is looked up while the view loads, which tells whether the screen was already
        // on it at that moment.
        ViewController::viewDidLoad();
        NavigationController* nav = navigationController();
        stackCountAtLoad = nav ? nav->count() : 0;
        *m_log << m_name + ".load";
    }
    // The four appearance callbacks only log and do not call the base class. `appearanceState()`
    // is still right in the tests below, so it does not depend on an override passing the call on.
    void viewWillAppear(bool a) override { *m_log << m_name + ".willAppear"; Q_UNUSED(a) }
    void viewDidAppear(bool a) override { *m_log << m_name + ".didAppear"; Q_UNUSED(a) }
    void viewWillDisappear(bool a) override { *m_log << m_name + ".willDisappear"; Q_UNUSED(a) }
    void viewDidDisappear(bool a) override { *m_log << m_name + ".didDisappear"; Q_UNUSED(a) }
    // Stays -1 until the view loads, and becomes 0 when it loads outside a navigation stack.
    int stackCountAtLoad = -1;

private:
    QString m_name;
    QStringList* m_log;
};

// Writes into the same log as the probes, so the place of did-show among the appearance callbacks
// can be checked too. It names the screen by `objectName`, which `Screens::probe` sets.
class ShowLog : public NavigationControllerDelegate {
public:
    explicit ShowLog(QStringList* log) : m_log(log) {}
    void navigationControllerDidShow(NavigationController&, ViewController& vc, bool) override {
        *m_log << "didShow." + vc.objectName();
    }

private:
    QStringList* m_log;
};

// A window whose root is a tab-bar controller holding navigation stacks,
// the way the app is built.
struct Screens {
    // Declared first because members are destroyed in reverse order: the window and the
    // controllers go while the log they write to still exists.
    QStringList log;
    Window window;
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    QList<std::shared_ptr<NavigationController>> stacks;

    // The name is set twice: the probe logs its own callbacks by the constructor argument, while
    // delegates only see the controller and read its object name.
    std::shared_ptr<Probe> probe(const QString& name) {
        auto p = std::make_shared<Probe>(name, &log);
        p->setObjectName(name);
        return p;
    }
    // Stacks become tabs in the order of these calls. They must be made before `show()`, which
    // hands the list over once.
    std::shared_ptr<NavigationController> stack(const QString& rootName) {
        auto nav = std::make_shared<NavigationController>(probe(rootName));
        stacks << nav;
        return nav;
    }
    // Puts the tabs on screen, waits out the first appearance and clears the log, so a test starts
    // with the selected tab's top screen appeared and nothing logged.
    void show() {
        QList<ViewControllerPtr> list;
        for (auto& s : stacks) list << s;
        tabs->setViewControllers(list);
        tabs->setTabBarHidden(true);
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        kit::test::advance(1);
        log.clear();
    }
};

} // namespace

// Builds the window by hand because `show()` would clear the callbacks checked here. Load and
// will-appear come within the call; did-appear has to wait for the main queue.
TEST(ViewControllerLifecycle, RootAppearsWhenTheWindowShows) {
    Screens s;
    s.stack("A");
    QList<ViewControllerPtr> list{s.stacks[0]};
    s.tabs->setViewControllers(list);
    s.window.setRootViewController(s.tabs);
    s.window.makeKeyAndVisible();
    EXPECT_EQ(s.log, QStringList({"A.load", "A.willAppear"}));
    kit::test::drainMain();
    EXPECT_EQ(s.log, QStringList({"A.load", "A.willAppear", "A.didAppear"}));
}

TEST(ViewControllerLifecycle, PushAndPopOrderAnimatedOrNot) {
    // Both ways must give the same order and differ only in when the second half arrives: after
    // 0.3 seconds if animated, on the next turn of the main queue if not. Each pass builds new
    // screens, so nothing carries over.
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        Screens s;
        auto nav = s.stack("A");
        ShowLog shows(&s.log);
        // Set before `show()`, so a did-show for "A" is cleared with the rest of the log.
        nav->setDelegate(&shows);
        s.show();

        auto b = s.probe("B");
        nav->pushViewController(b, animated);
        EXPECT_EQ(b->stackCountAtLoad, 2);   // already in the stack when its view loads
        EXPECT_EQ(s.log, QStringList({"B.load", "A.willDisappear", "B.willAppear"}));
        kit::test::drainMain();
        if (animated) {
            // 0.29 is just short of the 0.3-second transition, so only the three callbacks from
            // the push itself may be there; the next 0.01 completes it.
            kit::test::advance(0.29);
            EXPECT_EQ(s.log.size(), 3) << "did-appear waits for the transition";
            kit::test::advance(0.01);
        }
        EXPECT_EQ(s.log, QStringList({"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear",
                                      "B.didAppear", "didShow.B"}));
        EXPECT_EQ(b->appearanceState(), AppearanceState::Appeared);

        s.log.clear();
        ViewControllerPtr popped = nav->popViewController(animated);
        EXPECT_EQ(popped, b);
        EXPECT_EQ(nav->count(), 1);   // the list changes at once
        EXPECT_EQ(s.log, QStringList({"B.willDisappear", "A.willAppear"}));
        // Long enough for the animated case and harmless for the other, which needs only the main
        // queue.
        kit::test::advance(0.3);
        EXPECT_EQ(s.log, QStringList({"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear",
                                      "didShow.A"}));
        // Once the pop is over, the screen no longer points to the stack it left.
        EXPECT_EQ(b->navigationController(), nullptr);
    }
}

// With A, B and C on the stack, only the screen that leaves and the one that comes into view get
// callbacks; those below or between stay silent.
TEST(ViewControllerLifecycle, PopWithThreeScreensAndPopToTouchOnlyTheEnds) {
    Screens s;
    auto nav = s.stack("A");
    s.show();
    auto b = s.probe("B");
    auto c = s.probe("C");
    nav->pushViewController(b, true);
    kit::test::advance(0.3);
    nav->pushViewController(c, true);
    kit::test::advance(0.3);
    s.log.clear();

    nav->popViewController(true);
    kit::test::advance(0.3);
    EXPECT_EQ(s.log, QStringList({"C.willDisappear", "B.willAppear", "C.didDisappear", "B.didAppear"}));

    nav->pushViewController(c, true);
    kit::test::advance(0.3);
    s.log.clear();
    QList<ViewControllerPtr> popped = nav->popToViewController(nav->viewControllers().first().get(), true);
    // B and C both leave the stack, yet B is missing from the log below: it was covered, so it had
    // nothing to disappear from.
    EXPECT_EQ(popped.size(), 2);
    kit::test::advance(0.3);
    EXPECT_EQ(s.log, QStringList({"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));

    // No time passes between these four calls, so each starts before the previous transition is
    // over. The stack must still end as A, B, C, and the later pop to the root must log one clean
    // set of callbacks with nothing left over from the overlap.
    nav->pushViewController(b, true);
    nav->popViewController(true);
    nav->pushViewController(b, false);   // pushed again straight after its pop
    nav->pushViewController(c, false);   // ends the first push at once
    EXPECT_EQ(nav->count(), 3);
    kit::test::drainMain();
    s.log.clear();
    nav->popToRootViewController(false);
    kit::test::drainMain();
    EXPECT_EQ(s.log, QStringList({"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
}

// The second stack is on a tab that is not selected. A push there changes its list but loads no
// view and sends nothing.
TEST(ViewControllerLifecycle, ChangesOffScreenAreSilentUntilTheStackShows) {
    Screens s;
    auto first = s.stack("A");
    auto second = s.stack("X");
    s.show();
    auto y = s.probe("Y");
    second->pushViewController(y, false);
    kit::test::advance(1);
    EXPECT_EQ(s.log, QStringList());

    s.tabs->setSelectedIndex(1);
    // Only Y loads when the tab is selected. X lies under it and is not in the log, so its view
    // has not been needed.
    EXPECT_EQ(s.log, QStringList({"A.willDisappear", "Y.load", "Y.willAppear"}));
    kit::test::drainMain();
    EXPECT_EQ(s.log, QStringList({"A.willDisappear", "Y.load", "Y.willAppear", "A.didDisappear", "Y.didAppear"}));
    // X and Y: the push made while hidden was already in the list when Y loaded.
    EXPECT_EQ(y->stackCountAtLoad, 2);
}

TEST(ViewControllerLifecycle, PresentAndDismissAFullScreenStack) {
    Screens s;
    s.stack("A");
    s.show();
    auto modal = std::make_shared<NavigationController>(s.probe("M"));
    // Presenting from a screen deep in the tree presents over everything.
    ViewController* a = s.stacks[0]->topViewController().get();
    a->presentViewController(modal, true);
    // "A" was asked, but the root tab controller holds the modal and is named as its presenter.
    // Code that looks for the presented screen must ask the root.
    EXPECT_EQ(s.tabs->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), s.tabs.get());
    EXPECT_EQ(s.log, QStringList({"M.load", "A.willDisappear", "M.willAppear"}));
    kit::test::advance(0.3);
    EXPECT_EQ(s.log, QStringList({"M.load", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear"}));
    // The search for the top screen goes through the modal stack to the screen inside it, "M", not
    // to the stack itself.
    EXPECT_EQ(kit::test::topViewController(), modal->topViewController().get());

    s.log.clear();
    // A dismiss asked of the tab stack closes what the root presents.
    s.stacks[0]->dismissViewController(true);
    EXPECT_EQ(s.log, QStringList({"M.willDisappear", "A.willAppear"}));
    kit::test::advance(0.3);
    EXPECT_EQ(s.log, QStringList({"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
    EXPECT_EQ(s.tabs->presentedViewController(), nullptr);
    EXPECT_EQ(kit::test::topViewController(), a);
}

// A present asked for during a dismissal is queued, not dropped and not merged with it. The two
// run one after the other, 0.3 seconds each.
TEST(ViewControllerLifecycle, PresentRightAfterDismissWaitsForTheDismissal) {
    Screens s;
    s.stack("A");
    s.show();
    auto first = std::make_shared<NavigationController>(s.probe("M1"));
    auto second = std::make_shared<NavigationController>(s.probe("M2"));
    s.tabs->presentViewController(first, true);
    kit::test::advance(0.3);
    s.log.clear();

    bool dismissed = false, presented = false;
    s.tabs->dismissViewController(true, [&] { dismissed = true; });
    s.tabs->presentViewController(second, true, [&] { presented = true; });
    EXPECT_EQ(s.tabs->presentedViewController(), first);   // still closing
    kit::test::advance(0.3);
    EXPECT_TRUE(dismissed);
    // The first 0.3 seconds only finish the dismissal; the new modal needs its own 0.3 after that.
    EXPECT_FALSE(presented);
    kit::test::advance(0.3);
    EXPECT_TRUE(presented);
    // "A" appears fully between the two modals, and "M2" does not even load until that is done.
    EXPECT_EQ(s.log, QStringList({"M1.willDisappear", "A.willAppear", "M1.didDisappear", "A.didAppear",
                                  "M2.load", "A.willDisappear", "M2.willAppear", "A.didDisappear",
                                  "M2.didAppear"}));
    EXPECT_EQ(s.tabs->presentedViewController(), second);
    EXPECT_EQ(first->presentingViewController(), nullptr);
}

TEST(ViewControllerLifecycle, TabSwitchByCodeAndByTap) {
    // Logs both delegate calls, and `allow` decides whether a tapped tab may be selected. The
    // delegate is created before `Screens`, so it outlives the controllers that call it.
    struct Tabs : TabBarControllerDelegate {
        QStringList* log;
        bool allow = true;
        bool tabBarControllerShouldSelect(TabBarController&, ViewController& vc) override {
            *log << "should." + vc.objectName();
            return allow;
        }
        void tabBarControllerDidSelect(TabBarController&, ViewController& vc) override {
            *log << "did." + vc.objectName();
        }
    } delegate;
    Screens s;
    delegate.log = &s.log;
    // The delegate is handed the controller of the tab, which is the stack and not the screen in
    // it, so the stacks need names of their own.
    s.stack("A")->setObjectName("first");
    s.stack("B")->setObjectName("second");
    s.tabs->setDelegate(&delegate);
    s.show();

    s.tabs->setSelectedIndex(1);   // code: no delegate calls
    kit::test::drainMain();
    EXPECT_EQ(s.log, QStringList({"A.willDisappear", "B.load", "B.willAppear", "A.didDisappear", "B.didAppear"}));

    s.log.clear();
    delegate.allow = false;
    s.tabs->userDidTapTab(0);
    kit::test::drainMain();
    // A refusal leaves nothing but the question in the log: no appearance callbacks and no
    // did-select.
    EXPECT_EQ(s.log, QStringList({"should.first"}));
    EXPECT_EQ(s.tabs->selectedIndex(), 1);

    s.log.clear();
    delegate.allow = true;
    // `show()` hid the bar, and a hidden view takes no taps. The point 20 in from the corner lies
    // in the first tab.
    s.tabs->setTabBarHidden(false);
    ASSERT_TRUE(kit::test::tapAt(s.tabs->tabBar(), s.tabs->tabBar()->rect().topLeft() + QPointF(20, 20)));
    kit::test::drainMain();
    // Did-select comes after the two will callbacks and before the two did callbacks, so the new
    // tab is chosen but not yet fully on screen when the delegate hears of it. "A" does not load
    // again.
    EXPECT_EQ(s.log, QStringList({"should.first", "B.willDisappear", "A.willAppear", "did.first",
                                  "B.didDisappear", "A.didAppear"}));
}

// A plain view added to the window has no controller, so covering the whole screen with it and
// deleting it again leaves the screen below counted as appeared.
TEST(ViewControllerLifecycle, OverlaysOnTheWindowSendNoCallbacks) {
    Screens s;
    auto nav = s.stack("A");
    s.show();
    auto* overlay = new View(QRectF(0, 0, 320, 568));
    overlay->setBackgroundColor(QColor(0, 0, 0, 120));
    s.window.addSubview(overlay);
    kit::test::advance(1);
    delete overlay;
    kit::test::advance(1);
    EXPECT_EQ(s.log, QStringList());
    EXPECT_EQ(nav->topViewController()->appearanceState(), AppearanceState::Appeared);
}

TEST(ViewControllerLifecycle, BackSwipePopsOnlyWhileEnabledWithTwoScreens) {
    Screens s;
    auto nav = s.stack("A");
    s.show();
    PanGestureRecognizer* swipe = nav->interactivePopGestureRecognizer();
    // Plays a swipe that starts 5 from the left edge and ends 200 further on, at 205. The end is
    // sent only if the recognizer agreed to begin, and that answer is returned. Time then runs on
    // so a pop can finish before the count is checked.
    auto swipeRight = [&] {
        bool began = swipe->simulate(GestureState::Began, {}, QPointF(5, 300));
        if (began) swipe->simulate(GestureState::Ended, QPointF(200, 0), QPointF(205, 300));
        kit::test::advance(0.3);
        return began;
    };
    EXPECT_FALSE(swipeRight()) << "nothing to go back to";

    nav->pushViewController(s.probe("B"), true);
    kit::test::advance(0.3);
    swipe->setEnabled(false);
    EXPECT_FALSE(swipeRight());
    // The refused swipe must leave the stack as it was, with both screens.
    EXPECT_EQ(nav->count(), 2);

    swipe->setEnabled(true);
    EXPECT_TRUE(swipeRight());
    EXPECT_EQ(nav->count(), 1);
    EXPECT_EQ(nav->topViewController()->appearanceState(), AppearanceState::Appeared);
}

TEST(ViewControllerLifecycle, ScreensReplaceTheirRootViewAndDestroyCleanly) {
    Screens s;
    auto nav = s.stack("A");
    s.show();
    auto b = s.probe("B");
    nav->pushViewController(b, false);
    kit::test::drainMain();
    View* replacement = new View(QRectF(0, 0, 10, 10));
    b->setView(replacement);
    EXPECT_EQ(b->view(), replacement);
    EXPECT_EQ(replacement->parentWidget(), b->view()->parentWidget());
    // The new view was made 10 by 10 and is stretched to fill the screen, so it takes over the
    // size of the one it replaces.
    EXPECT_EQ(replacement->frame(), QRectF(0, 0, 320, 568));

    // A `QPointer` turns null when its object is destroyed, so it can be asked after the screen is
    // gone.
    QPointer<View> view(b->view());
    bool destroyed = false;
    QObject::connect(b.get(), &QObject::destroyed, [&] { destroyed = true; });
    nav->popViewController(false);
    kit::test::drainMain();
    // The stack has let go by now, so this is the last reference. The screen must be destroyed
    // here, and its view, including one set later, goes with it.
    b.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(view.isNull());
}

TEST(ViewControllerLifecycle, AScreenTakenOffItsStackLetsItsWebPagesGoAndACoveredOneKeepsThem) {
    Screens s;
    auto nav = s.stack("A");
    s.show();
    // Counts are compared with this starting value, so engines alive elsewhere do not matter.
    const int before = WebView::liveEngines();
    auto b = s.probe("B");
    nav->pushViewController(b, false);
    kit::test::drainMain();
    // Held weakly, to tell a web view that only lost its page from one that was itself deleted.
    // The screen has been pushed first, so its view is there to be the parent.
    QPointer<WebView> web = new WebView(QRectF(0, 0, 320, 400), b->view());
    web->loadHtml(QStringLiteral("<p>B</p>"));
    ASSERT_NE(web->engineView(), nullptr);

    // Covered by another screen: the page stays for the way back.
    nav->pushViewController(s.probe("C"), false);
    kit::test::drainMain();
    EXPECT_NE(web->engineView(), nullptr);
    nav->popViewController(false);
    kit::test::drainMain();
    EXPECT_NE(web->engineView(), nullptr);

    // Taken off the stack and kept for a later visit: the page goes, the view stays.
    nav->popViewController(false);
    kit::test::drainMain();
    // `b` still holds the screen, so the web view lives on and only its engine is gone. This must
    // be an assert because the next line uses the pointer.
    ASSERT_FALSE(web.isNull());
    EXPECT_EQ(web->engineView(), nullptr);
    EXPECT_EQ(WebView::liveEngines(), before);
    // Shown again, its next load makes a page.
    nav->pushViewController(b, false);
    kit::test::drainMain();
    web->loadHtml(QStringLiteral("<p>B again</p>"));
    EXPECT_NE(web->engineView(), nullptr);
    // Exactly one more than at the start: the old engine was given up and the new load made just
    // one.
    EXPECT_EQ(WebView::liveEngines(), before + 1);
}
