// The page router's rules: one screen per page, one stack per stack id,
// push, pop-to and stack switches, modal stacks, back page ids, the wait
// for the top screen to appear, and the memory warning.

#include "RouterFixture.h"

#include "AppScreens.h"
#include "app/AppHooks.h"
#include "app/PlaceholderViewController.h"

#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ViewControllerRegistry.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/PanGestureRecognizer.h"

#include <QThread>
#include <thread>

using app::PageManager;

using PageManagerTest = RouterFixture;

// The stack list holds seven entries, one of them a plain text that is skipped. The other six
// become stacks: "one", "two" and "empty" are tabs, "m1" and "m2" are modal, and "loose" is of
// kind 0. That gives three tab controllers against six pooled stacks.
TEST_F(PageManagerTest, BuildsEveryStackAtLaunchAndShowsTheFirstTabRoot) {
    EXPECT_EQ(current(), "one");
    EXPECT_EQ(top(), "P1");
    EXPECT_EQ(pm->root()->viewControllers().size(), 3) << "tab stacks only, in list order";
    EXPECT_EQ(pm->navigationPool().size(), 6);
    // The root page ZZ is in no page entry, so the stack is still made but holds no screen. The
    // tab tap test depends on this empty tab.
    EXPECT_EQ(pm->navigationForID("empty")->count(), 0);
    for (const char* root : {"P1", "Q1", "M1", "N1", "L1"}) {
        SCOPED_TRACE(root);
        ProbeScreen* s = screen(root);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPush()) << "a stack's root starts pushed";
    }
    EXPECT_TRUE(screen("P1")->bDidAppear());
    // The flag was recorded in viewWillAppear while SetUp ran. SetUp clears the log afterwards,
    // but not the fields of the screens.
    EXPECT_TRUE(screen("P1")->pushedAtWillAppear);
    EXPECT_FALSE(screen("P1")->hasBackButton());
    EXPECT_EQ(pm->navigationForID("one")->navigationBar()->barTintColor(), kit::rgb(225, 87, 133));
    EXPECT_FALSE(pm->navigationForID("one")->useMutilLayer());
}

TEST_F(PageManagerTest, PushThenBackWithTwoAndWithThreeScreens) {
    struct Case {
        QStringList opened;     // pages opened after P1
        QString revealed;       // shown after one back
        bool revealedIsPush;    // its flag when it appears again
    };
    const Case cases[] = {
        {{"P2"}, "P1", true},          // with two screens the root keeps its flag
        {{"P2", "P3"}, "P2", false},   // revealed from three: shows its old content
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened.join(',').toStdString());
        // Both cases need a stack with P1 alone, so the fixture is set up again by hand. SetUp
        // replaces pm and window, so a pointer to a screen must not be carried from one case to
        // the next.
        SetUp();
        for (const QString& id : c.opened) go(id, {{"n", 1}});
        QStringList expected = QStringList{"P1"} + c.opened;
        EXPECT_EQ(stackOf("one"), expected);
        ProbeScreen* last = screen(c.opened.last());
        EXPECT_TRUE(last->pushedAtWillAppear);
        EXPECT_TRUE(last->hasBackButton()) << "loaded above another screen";
        EXPECT_EQ(last->parameters().value("n"), QVariant(1));

        // Dropping the entries of the pushes leaves just the callbacks of the one back for the
        // comparison below.
        ProbeScreen::log().clear();
        back();
        EXPECT_EQ(top(), c.revealed);
        EXPECT_EQ(screen(c.revealed)->pushedAtWillAppear, c.revealedIsPush);
        // Both "will" callbacks come before both "did" callbacks, the leaving screen first in each
        // pair. The exact match also shows that the revealed screen was not loaded again, since
        // that would add a ".load" entry.
        EXPECT_EQ(ProbeScreen::log(), QStringList({c.opened.last() + ".willDisappear", c.revealed + ".willAppear",
                                                   c.opened.last() + ".didDisappear", c.revealed + ".didAppear"}));
        TearDown();
    }
}

TEST_F(PageManagerTest, OpeningAPageInTheStackPopsToItAndTheTopOneOnlyTakesNewParameters) {
    go("P2");
    go("P3", {{"a", 1}});
    ProbeScreen::log().clear();
    // P3 is already on top, so nothing moves. The new parameters replace the old map instead of
    // being merged into it: {"a": 1} becomes {"b": 2}. The back page id is taken over as well.
    go("P3", {{"b", 2}}, "Q1");
    EXPECT_EQ(ProbeScreen::log(), QStringList()) << "no push, no transition";
    EXPECT_EQ(screen("P3")->parameters(), QVariantMap({{"b", 2}}));
    EXPECT_EQ(screen("P3")->backPageId(), "Q1");

    ProbeScreen* p1 = screen("P1");
    // P1 lies two screens down, so both P3 and P2 are popped in one transition. Unlike a back from
    // two screens, the root then appears with its push flag off.
    go("P1", {{"c", 3}});
    EXPECT_EQ(stackOf("one"), QStringList({"P1"}));
    EXPECT_FALSE(p1->pushedAtWillAppear) << "popped to";
    EXPECT_EQ(p1->parameters().value("c"), QVariant(3));
    EXPECT_EQ(screen("P1"), p1) << "pooled, not built again";

    go("P2");
    EXPECT_FALSE(screen("P2")->parameters().contains("n"));
    EXPECT_TRUE(screen("P2")->parameters().isEmpty()) << "opened without parameters: the old ones are gone";
}

TEST_F(PageManagerTest, PageOfAnotherTabStackSelectsThatStack) {
    // Q2 is pushed above Q1, the root that its stack has held since launch, so the switch ends
    // with two screens in "two". Index 1 is that stack's place among the tabs.
    go("Q2", {{"k", "v"}});
    EXPECT_EQ(current(), "two");
    EXPECT_EQ(pm->root()->selectedIndex(), 1);
    EXPECT_EQ(stackOf("two"), QStringList({"Q1", "Q2"}));
    EXPECT_EQ(top(), "Q2");
    EXPECT_TRUE(screen("Q2")->bDidAppear());
    EXPECT_FALSE(screen("P1")->bDidAppear());
    EXPECT_TRUE(screen("Q2")->hasBackButton());
    EXPECT_EQ(kit::test::topViewController(), screen("Q2"));

    // P1 never left stack "one", so this only selects the stack again and P1 gets its appear
    // callbacks a second time.
    go("P1");
    EXPECT_EQ(current(), "one");
    EXPECT_TRUE(screen("P1")->bDidAppear());
}

TEST_F(PageManagerTest, ModalStacksOpenOverTheTabsAndCloseByGoingBack) {
    // The page list puts M2 in stack "m1", which is of kind 2, so the stack is presented from the
    // tab root instead of being selected as a tab. Its root M1 stays below M2.
    go("M2");
    EXPECT_EQ(current(), "m1");
    EXPECT_EQ(pm->root()->presentedViewController(), pm->navigationForID("m1"));
    EXPECT_EQ(stackOf("m1"), QStringList({"M1", "M2"}));
    EXPECT_FALSE(screen("P1")->isPush()) << "the tab top is covered";
    EXPECT_FALSE(screen("P1")->bDidAppear());
    EXPECT_EQ(kit::test::topViewController(), screen("M2"));

    // Modal to modal: the first closes, the second opens.
    go("N1");
    EXPECT_EQ(current(), "m2");
    EXPECT_EQ(pm->root()->presentedViewController(), pm->navigationForID("m2"));
    EXPECT_EQ(kit::test::topViewController(), screen("N1"));

    // Back from the only screen of a modal stack closes it.
    back();
    EXPECT_EQ(current(), "one");
    EXPECT_EQ(pm->root()->presentedViewController(), nullptr);
    EXPECT_TRUE(screen("P1")->bDidAppear());

    // Back within a modal stack pops; back from a tab root does nothing.
    go("M2");
    back();
    EXPECT_EQ(current(), "m1");
    EXPECT_EQ(stackOf("m1"), QStringList({"M1"}));
    // Of these two backs the first closes "m1", where M1 is alone by now, and the second reaches
    // P1, the root of a tab, where it changes nothing.
    back();
    back();
    EXPECT_EQ(current(), "one");
    EXPECT_EQ(stackOf("one"), QStringList({"P1"}));
    EXPECT_TRUE(screen("P1")->bDidAppear());
}

TEST_F(PageManagerTest, BackPageIdOpensThatPageWithoutParameters) {
    go("Q2", {{"x", 1}});
    // The third argument is the back page id. P2 has P1 right below it, but the back that follows
    // goes to Q2 in the other stack instead of popping.
    go("P2", {{"y", 2}}, "Q2");
    EXPECT_EQ(current(), "one");
    back();
    EXPECT_EQ(current(), "two");
    EXPECT_EQ(top(), "Q2");
    // Going back opens Q2 as a new request without parameters, so {"x": 1} from its first opening
    // is gone. Its back page id is empty too, so the two pages cannot send the user back and forth
    // forever.
    EXPECT_TRUE(screen("Q2")->parameters().isEmpty());
    EXPECT_TRUE(screen("Q2")->backPageId().isEmpty());
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"})) << "the other stack stays as it was";
}

TEST_F(PageManagerTest, PagesThatCannotOpenDoNothing) {
    // Four different reasons: S99999 is in no entry, Y1 names a stack that does not exist, the
    // empty id matches no page, and L1 belongs to a stack that is neither a tab nor modal.
    for (const char* id : {"S99999", "Y1", "", "L1"}) {
        SCOPED_TRACE(id);
        ProbeScreen::log().clear();
        go(id);
        EXPECT_EQ(current(), "one");
        EXPECT_EQ(top(), "P1");
        EXPECT_EQ(pm->root()->presentedViewController(), nullptr);
        // Only entries containing "P1." count here. The check is that the visible screen got no
        // callback, whatever else may have been logged.
        EXPECT_EQ(ProbeScreen::log().filter("P1."), QStringList());
    }
    // Of two entries with the same id, the later one is used.
    go("D1");
    // The earlier D1 entry names an unregistered class and would give a placeholder, for which
    // top() returns an empty string. Reading "D1" here therefore proves that the later entry was
    // used.
    EXPECT_EQ(top(), "D1");
}

TEST_F(PageManagerTest, AClassNoSubsystemRegisteredOpensThePlaceholder) {
    go("X1");
    // The fixture's top() and screen() know probe screens only, so the placeholder has to be
    // fetched from the router and cast here.
    auto* placeholder = qobject_cast<app::PlaceholderViewController*>(pm->topViewController().get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->className(), "NoSuchScreen");
    EXPECT_EQ(placeholder->pageInfo()->ID, "X1");
    EXPECT_EQ(pm->viewControllerForID("X1").get(), placeholder) << "kept like any screen";
    EXPECT_EQ(kit::test::navigationTitle(), "NoSuchScreen X1");
}

// The app's own page list: every page names a screen class that a subsystem
// registers, so none of them opens the placeholder screen.
TEST(AppPageList, EveryPageNamesARegisteredScreen) {
    // The environment variable must name the source folder. Without it the path starts at
    // "/resources", and the assertion below reports the path that was tried.
    const QString path = qEnvironmentVariable("PATIENTAPP_SOURCE_DIR") + QStringLiteral("/resources/PageConfigs.plist");
    const std::optional<QVariant> list = kit::PropertyList::fromFile(path);
    ASSERT_TRUE(list && kit::isList(*list)) << path.toStdString();
    // A registry of its own keeps out classes that other tests put into the shared one, such as
    // ProbeScreen.
    kit::ViewControllerRegistry registry;
    registerAppScreens(registry);
    // With an empty list the loop would check nothing and the test would pass. This flag makes
    // that case fail.
    bool anyPage = false;
    for (const QVariant& entry : list->toList()) {
        const QVariantMap page = entry.toMap();
        const QString id = page.value(QStringLiteral("ID")).toString();
        if (id.isEmpty()) continue;
        anyPage = true;
        const QString className = page.value(QStringLiteral("CLASS")).toString();
        EXPECT_TRUE(registry.contains(className)) << id.toStdString() << " names " << className.toStdString();
    }
    EXPECT_TRUE(anyPage) << "the page list was read";
}

TEST_F(PageManagerTest, ShareInstanceGivesEveryThreadTheSameRouter) {
    // Dropping the router made by SetUp lets the eight threads compete to create the new one. The
    // pointer in pm belongs to the old router and is not used after this.
    app::PageManager::resetForTesting();
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, and thread i writes slot i alone, so
    // no lock is needed. The slots are read after all threads have been joined.
    std::vector<app::PageManager*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = app::PageManager::shareInstance(); });
    for (auto& t : threads) t.join();
    app::PageManager* main = app::PageManager::shareInstance();
    for (app::PageManager* p : seen) EXPECT_EQ(p, main);
    // The main thread asks last, after the workers have finished, so one of them caused the
    // creation. The router must belong to the main thread all the same.
    EXPECT_EQ(main->thread(), QThread::currentThread()) << "the router belongs to the main thread";
}

TEST_F(PageManagerTest, AGoToPageWaitsWhileTheTopScreenHasNotAppeared) {
    // gotoPage is called directly because go() would let a second pass and hide the waiting.
    pm->gotoPage("P2");
    pm->gotoPage("P3");   // P2 is still appearing
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"}));
    kit::test::advance(0.2);
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"})) << "P2 appears after 0.3 s";
    // This makes 0.4 s in total. P2 appeared at 0.3 s, and the waiting request for P3 has been
    // carried out since.
    kit::test::advance(0.2);
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2", "P3"}));
    kit::test::advance(0.3);
    EXPECT_TRUE(screen("P3")->bDidAppear());

    // The back action waits the same way.
    pm->gotoPage("P1");
    // P1 is still appearing after the pop, so the back is held until it has appeared. By then P1
    // is alone in a tab stack.
    pm->gotoBackPage();
    kit::test::advance(1);
    EXPECT_EQ(stackOf("one"), QStringList({"P1"})) << "back from the root of a tab stack does nothing";
}

TEST_F(PageManagerTest, BackSwipeIsOnExactlyWhileMoreThanOneScreenShows) {
    // The same recognizer is watched through the push and the back: it is on with two screens in
    // the stack and off with one.
    kit::PanGestureRecognizer* swipe = pm->navigationForID("one")->interactivePopGestureRecognizer();
    go("P2");
    EXPECT_TRUE(swipe->isEnabled());
    EXPECT_EQ(swipe->delegate(), nullptr);
    back();
    EXPECT_FALSE(swipe->isEnabled());
}

TEST_F(PageManagerTest, BackButtonGoesBack) {
    go("P2");
    QWidget* button = nullptr;
    for (QWidget* w : kit::test::visibleViews())
        if (w->objectName() == "naviBackButton") button = w;
    ASSERT_NE(button, nullptr);
    // This local name hides the fixture's back(). The point is to go through the button, so the
    // tap is followed by its own advance, which lets the pop end.
    auto* back = qobject_cast<kit::Button*>(button);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame().size(), QSizeF(30, 40));
    EXPECT_FALSE(back->image(kit::ControlState::Normal).isNull());
    EXPECT_FALSE(back->image(kit::ControlState::Highlighted).isNull());
    EXPECT_TRUE(kit::test::tap(button));
    kit::test::advance(1);
    EXPECT_EQ(top(), "P1");
}

TEST_F(PageManagerTest, MemoryWarningKeepsOnlyScreensStillOnAStack) {
    // Q2 is left on stack "two" and P3 is popped from "one", which gives the warning two kinds of
    // screen to drop: one on a stack that is not current and one on no stack at all.
    go("Q2");
    go("P2");
    go("P3");
    go("P2");   // P3 is off every stack now, still pooled
    ProbeScreen* p2 = screen("P2");
    ProbeScreen* q2 = screen("Q2");
    ProbeScreen* p3 = screen("P3");
    ASSERT_EQ(current(), "one");

    kit::Application::shared().simulateMemoryWarning();
    kit::test::advance(1);
    EXPECT_EQ(stackOf("two"), QStringList({"Q1"})) << "other stacks go back to their roots";
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"})) << "the current stack stays whole";
    // The keys are read before screen() asks for Q2 and P3 below, because that call builds a
    // screen that is missing. Sorting makes the comparison independent of the pool's own order.
    QStringList pooled = pm->controllerPool().keys();
    pooled.sort();
    EXPECT_EQ(pooled, QStringList({"L1", "M1", "N1", "P1", "P2", "Q1"}));
    EXPECT_EQ(screen("P2"), p2);
    // The old pointers are not compared with the new ones, since a new object may be given the
    // address of a freed one. The state of the screens is checked instead: the old P3 had been
    // shown, so an unloaded view means a new object.
    Q_UNUSED(q2)
    Q_UNUSED(p3)
    ProbeScreen* freshQ2 = screen("Q2");
    ProbeScreen* freshP3 = screen("P3");
    EXPECT_TRUE(freshQ2->parameters().isEmpty());
    EXPECT_FALSE(freshP3->isViewLoaded()) << "built afresh";
}

TEST_F(PageManagerTest, TabTapsRefuseTheSelectedAndEmptyStacks) {
    // The replacement hook writes into a local list, so the saved one must be back in place before
    // the test returns. There are no ASSERT checks here that could return early and skip that.
    const auto saved = app::AppHooks::showProgressError();
    QStringList errors;
    app::AppHooks::showProgressError() = [&](const QString& text, double delay) {
        errors << QStringLiteral("%1@%2").arg(text).arg(delay);
    };
    auto tabs = pm->root();
    // Indexes count the tab stacks in list order: 0 is "one", 1 is "two" and 2 is "empty".
    tabs->userDidTapTab(0);   // already selected
    tabs->userDidTapTab(2);   // no screens
    kit::test::advance(1);
    EXPECT_EQ(current(), "one");
    // Two refused taps give a single message. The text and its delay are joined by "@", so a delay
    // of 0.1 ends the entry with "@0.1".
    EXPECT_EQ(errors, QStringList({"该功能正在开发中@0.1"}));

    tabs->userDidTapTab(1);
    kit::test::advance(1);
    EXPECT_EQ(current(), "two");
    EXPECT_EQ(top(), "Q1");
    app::AppHooks::showProgressError() = saved;
}

TEST_F(PageManagerTest, LeavingAScreenCancelsTheLastRequestsAndHidesTheProgressView) {
    const auto savedCancel = app::AppHooks::cancelLastMainRequests();
    const auto savedDismiss = app::AppHooks::dismissProgress();
    int cancels = 0, dismissals = 0;
    // The hooks are replaced after launch, so the counters see just the move from P1 to P2: P1
    // leaving counts once, and P2 appearing adds nothing.
    app::AppHooks::cancelLastMainRequests() = [&](const kit::ViewController*) { ++cancels; };
    app::AppHooks::dismissProgress() = [&] { ++dismissals; };
    go("P2");
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dismissals, 1);
    // TearDown closes the window after this function has returned, when the counters no longer
    // exist, so the hooks that refer to them must be gone by then.
    app::AppHooks::cancelLastMainRequests() = savedCancel;
    app::AppHooks::dismissProgress() = savedDismiss;
}

TEST_F(PageManagerTest, SnapshotSwipeBackKeepsOneSnapshotPerPushWhileOn) {
    app::PMNavigationPtr nav = pm->navigationForID("one");
    EXPECT_EQ(nav->panGesture(), nullptr) << "off in every stack the router builds";
    // Switched on before the first push, so that the queue has one entry for each screen above the
    // root.
    nav->setUseMutilLayer(true);
    ASSERT_NE(nav->panGesture(), nullptr);
    go("P2");
    go("P3");
    ASSERT_EQ(nav->captureQueue().size(), 2);
    EXPECT_EQ(nav->captureQueue().first().size(), QSize(640, 1136));
    back();
    EXPECT_EQ(nav->captureQueue().size(), 1);
    // The queue goes from one to two with this push. Opening P1 then pops P3 and P2 together and
    // must drop both entries, which leaves zero.
    go("P3");
    go("P1");   // pop-to drops as many as it pops
    EXPECT_EQ(nav->captureQueue().size(), 0);

    // A swipe past a fifteenth of the width pops without animation.
    go("P2");
    kit::PanGestureRecognizer* pan = nav->panGesture();
    // The second argument is the distance moved and the third the position of the finger: from 100
    // to 220 is 120, and the view follows by the same 120. After the pop it has to return to 0, or
    // the stack would stay shifted.
    ASSERT_TRUE(pan->simulate(kit::GestureState::Began, {}, QPointF(100, 300)));
    pan->simulate(kit::GestureState::Changed, QPointF(120, 0), QPointF(220, 300));
    EXPECT_EQ(nav->view()->frame().x(), 120);
    pan->simulate(kit::GestureState::Ended, QPointF(120, 0), QPointF(220, 300));
    kit::test::advance(1);
    EXPECT_EQ(stackOf("one"), QStringList({"P1"}));
    EXPECT_EQ(nav->view()->frame().x(), 0);
    nav->setUseMutilLayer(false);
    EXPECT_EQ(nav->panGesture(), nullptr);
}

TEST_F(PageManagerTest, ScreensOffEveryStackArePooledUpToACountNotForATime) {
    // With a limit of two, the visits run P2, P3, Q2 and then the roots P1 and Q1. That leaves P2,
    // P3 and Q2 off their stacks, and P2, visited longest ago, is the one dropped.
    pm->setRecentScreenLimit(2);
    go("P2");
    go("P3");
    go("Q2");
    go("P1");   // P2 and P3 leave stack "one"
    go("Q1");   // Q2 leaves stack "two"
    // P2 is not fetched here, because screen() would build it again and spoil the check of the
    // pool.
    ProbeScreen* q2 = screen("Q2");
    ProbeScreen* p3 = screen("P3");
    kit::test::advance(3600);   // time alone drops nothing
    QStringList pooled = pm->controllerPool().keys();
    pooled.sort();
    // The roots stay on their stacks; of the three screens off every stack
    // the two visited last stay.
    EXPECT_EQ(pooled, QStringList({"L1", "M1", "N1", "P1", "P3", "Q1", "Q2"}));
    EXPECT_EQ(screen("Q2"), q2);
    EXPECT_EQ(screen("P3"), p3);

    ProbeScreen::log().clear();
    go("P2");
    EXPECT_TRUE(ProbeScreen::log().contains("P2.load")) << "P2 was dropped and is built afresh";
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"}));

    // A memory warning still leaves only what is on a stack.
    kit::Application::shared().simulateMemoryWarning();
    kit::test::advance(1);
    pooled = pm->controllerPool().keys();
    pooled.sort();
    // Q2 and P3 were within the limit, but the warning ignores the limit. P2 stays because it is
    // on the current stack.
    EXPECT_EQ(pooled, QStringList({"L1", "M1", "N1", "P1", "P2", "Q1"}));
}
