// A screen's work belongs to its visit: guarded replies and timers of a visit
// that ended do nothing, a screen pushed again starts clean, the requests of
// an ended visit are cancelled, navigation asked for by a screen no longer on
// top is dropped, a control that started a request takes no taps until its
// reply, and a reply for a signed-in user belongs to that session.

#include "RouterFixture.h"

#include "app/AppHooks.h"
#include "app/ScreenVisit.h"
#include "net/ClientHooks.h"
#include "session/User.h"
#include "session/UserCenter.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

#include <algorithm>
#include <functional>

namespace {

class ScreenVisitTest : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        m_cancelled.clear();
        app::AppHooks::cancelRequestsOf() = [this](const kit::ViewController* screen) { m_cancelled << screen; };
    }
    void TearDown() override {
        app::AppHooks::restoreClientHooks();
        RouterFixture::TearDown();
    }
    ProbeScreen* probe(const QString& id) { return screen(id); }

    QList<const kit::ViewController*> m_cancelled;
};

TEST_F(ScreenVisitTest, GuardedWorkOfAnEndedVisitDoesNothingAndAPushAgainStartsClean) {
    go("P2");
    ProbeScreen* p2 = probe("P2");
    ASSERT_NE(p2, nullptr);
    EXPECT_TRUE(p2->visit().isActive());
    EXPECT_EQ(p2->resets, 0) << "a first visit starts clean by itself";

    int firstVisitReplies = 0;
    auto lateReply = p2->visit().guard([&] { ++firstVisitReplies; });
    int timerRuns = 0;
    kit::after(0.5, p2->visit().guard([&] { ++timerRuns; }));

    back();   // P2 leaves its stack: the visit ends
    EXPECT_FALSE(p2->visit().isActive());
    EXPECT_EQ(p2->visitEnds, 1);
    EXPECT_EQ(m_cancelled, QList<const kit::ViewController*>({p2})) << "its requests are cancelled";
    kit::test::advance(1);
    lateReply();
    EXPECT_EQ(firstVisitReplies, 0);
    EXPECT_EQ(timerRuns, 0);

    go("P2", {{"patient", "B"}});
    ASSERT_EQ(probe("P2"), p2) << "the router kept the screen";
    EXPECT_EQ(p2->resets, 1) << "pushed again: the last visit's state is cleared";
    lateReply();
    EXPECT_EQ(firstVisitReplies, 0) << "a reply of the last visit does nothing in the next";
    int secondVisitReplies = 0;
    p2->visit().guard([&] { ++secondVisitReplies; })();
    EXPECT_EQ(secondVisitReplies, 1);
}

TEST_F(ScreenVisitTest, AScreenBelowAnotherKeepsItsVisitUntilAPopPastIt) {
    go("P2");
    ProbeScreen* p2 = probe("P2");
    int replies = 0;
    auto reply = p2->visit().guard([&] { ++replies; });
    go("P3");
    reply();
    EXPECT_EQ(replies, 1) << "covered, not left: its replies still land";
    go("P1");   // pops P3 and P2 at once
    EXPECT_EQ(p2->visitEnds, 1);
    EXPECT_EQ(probe("P3")->visitEnds, 1);
    reply();
    EXPECT_EQ(replies, 1);
}

TEST_F(ScreenVisitTest, ModalStacksEndTheirVisitsWhenTheyCloseAndBeginThemWhenShownAgain) {
    go("M1");
    ProbeScreen* m1 = probe("M1");
    EXPECT_TRUE(m1->visit().isActive());
    int replies = 0;
    auto reply = m1->visit().guard([&] { ++replies; });
    back();   // the modal stack closes
    EXPECT_EQ(current(), "one");
    EXPECT_FALSE(m1->visit().isActive());
    reply();
    EXPECT_EQ(replies, 0);

    go("M1");
    EXPECT_TRUE(m1->visit().isActive());
    EXPECT_EQ(m1->resets, 1) << "shown again: starts clean";
}

// Navigation asked for by a screen that is no longer on top: a second tap
// within a picker's delayed return, a late timer, a second tap on a row that
// pushes, a push asked for while the page shown is still appearing.
TEST_F(ScreenVisitTest, NavigationFromAScreenNoLongerOnTopIsDropped) {
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList stack;
    };
    const Case cases[] = {
        {"two delayed returns of a picker leave only the picker",
         [this] {
             go("P2");
             go("P3");
             ProbeScreen* picker = probe("P3");
             for (int tap = 0; tap < 2; ++tap)
                 kit::after(0.5, picker->visit().guard([picker] { picker->gotoBackPage(); }));
             kit::test::advance(2);
         },
         {"P1", "P2"}},
        {"a return through the router inside guarded work of a covered screen",
         [this] {
             go("P2");
             ProbeScreen* p2 = probe("P2");
             auto late = p2->visit().guard([] { app::PageManager::shareInstance()->gotoBackPage(); });
             go("P3");
             late();
             kit::test::advance(1);
         },
         {"P1", "P2", "P3"}},
        {"a second tap that pushes",
         [this] {
             ProbeScreen* p1 = probe("P1");
             p1->gotoPage("P2");
             p1->gotoPage("P3");   // the same finger again, P2 already on its way
             kit::test::advance(1);
         },
         {"P1", "P2"}},
        {"a back asked while the next page still appears",
         [this] {
             go("P2");
             ProbeScreen* p2 = probe("P2");
             p2->gotoPage("P3");
             p2->gotoBackPage();   // the router would wait for P3 and then pop it
             kit::test::advance(1);
         },
         {"P1", "P2", "P3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.act();
        EXPECT_EQ(stackOf("one"), c.stack);
    }
}

TEST_F(ScreenVisitTest, TheTopScreenAndNobodyInParticularStillNavigate) {
    go("P2");
    probe("P2")->gotoBackPage();
    kit::test::advance(1);
    EXPECT_EQ(stackOf("one"), QStringList({"P1"}));
    pm->gotoPage("P3");   // a client's session code, a link: nobody asks
    kit::test::advance(1);
    EXPECT_EQ(top(), "P3");
}

TEST_F(ScreenVisitTest, AControlThatStartedARequestTakesNoTapsUntilTheReply) {
    go("P2");
    ProbeScreen* p2 = probe("P2");
    auto* button = new kit::Button(QRectF(10, 100, 100, 40));
    p2->view()->addSubview(button);
    int requests = 0;
    int replies = 0;
    std::function<void()> pendingReply;
    button->addAction(kit::ControlEvent::TouchUpInside, [&] {
        ++requests;
        pendingReply = p2->busyUntilReply(button, [&] { ++replies; });
    });

    button->tap();
    button->tap();
    EXPECT_EQ(requests, 1) << "busy while its request is under way";
    pendingReply();
    EXPECT_EQ(replies, 1);
    button->tap();
    EXPECT_EQ(requests, 2) << "free again after the reply";

    // A request whose reply never comes (dropped) frees the control with it.
    pendingReply = nullptr;
    button->tap();
    EXPECT_EQ(requests, 3);

    // Leaving ends the wait: on the next visit the control takes taps.
    back();
    go("P2");
    button->tap();
    EXPECT_EQ(requests, 4);
    const int before = replies;
    auto lastVisitsReply = pendingReply;
    back();
    go("P2");
    lastVisitsReply();
    EXPECT_EQ(replies, before) << "a reply of the last visit does nothing";
}

TEST_F(ScreenVisitTest, ARowInABusyTableTakesNoTaps) {
    auto* table = new kit::TableView(QRectF(0, 0, 320, 400), kit::TableView::Style::Plain);
    auto hold = table->holdBusy();
    auto* inner = new kit::Button(QRectF(0, 0, 50, 20), table);
    int taps = 0;
    inner->addAction(kit::ControlEvent::TouchUpInside, [&] { ++taps; });
    inner->tap();
    EXPECT_EQ(taps, 0) << "a control inside a busy view is busy";
    hold.reset();
    inner->tap();
    EXPECT_EQ(taps, 1);
    delete table;
}

TEST_F(ScreenVisitTest, GuardedWorkActsForItsScreen) {
    go("P2");
    ProbeScreen* p2 = probe("P2");
    const app::PMViewController* acting = nullptr;
    auto work = p2->visit().guard([&] { acting = app::ScreenVisit::actingScreen(); });
    work();
    EXPECT_EQ(acting, p2) << "a request made here belongs to P2";
    EXPECT_EQ(app::ScreenVisit::actingScreen(), nullptr);
}

// A screen that appears as its stack is shown (a modal stack presented or
// presented again, a tab chosen, the tab revealed as a modal closes) asks
// for its data as itself, in a visit that has begun: the stack being left
// does not own those requests, and its closing visits cancel none of them.
TEST_F(ScreenVisitTest, AScreenAppearingAsItsStackIsShownOwnsWhatItAsksFor) {
    app::AppHooks::connectClients();
    struct Appearance {
        QString id;
        bool inVisit = false;
        const void* requestFor = nullptr;
        const void* screen = nullptr;
    };
    QList<Appearance> seen;
    ProbeScreen::willAppear = [&](ProbeScreen& s) {
        seen << Appearance{s.id(), s.visit().isActive(), net::ClientHooks::requester()(),
                           static_cast<const kit::ViewController*>(&s)};
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        QString appears;
    };
    const Step steps[] = {
        {"a modal stack presented", [this] { go("M1"); }, "M1"},
        {"the tab revealed as the modal closes", [this] { back(); }, "P1"},
        {"the modal stack presented again", [this] { go("M1"); }, "M1"},
        {"another modal stack in its place", [this] { go("N1"); }, "N1"},
        {"the tab stack from a modal", [this] { go("Q1"); }, "Q1"},
        {"another tab", [this] { go("P2"); }, "P2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        seen.clear();
        m_cancelled.clear();
        step.act();
        auto it = std::find_if(seen.cbegin(), seen.cend(), [&](const Appearance& a) { return a.id == step.appears; });
        ASSERT_NE(it, seen.cend());
        EXPECT_TRUE(it->inVisit);
        EXPECT_EQ(it->requestFor, it->screen);
        EXPECT_FALSE(m_cancelled.contains(static_cast<const kit::ViewController*>(it->screen)));
    }
}

TEST_F(ScreenVisitTest, RepliesForASessionAreDroppedAfterSignOutOrAnotherSignIn) {
    auto signIn = [](const QString& token) {
        auto user = std::make_shared<session::User>();
        user->authToken = token;
        session::UserCenter::shareCenter().setUser(user);
    };
    struct Case {
        const char* name;
        std::function<void()> between;
        bool lands;
    };
    const Case cases[] = {
        {"same session", [] {}, true},
        {"signed out", [] { session::UserCenter::shareCenter().clearUserState(); }, false},
        {"another account signed in", [&] { signIn(QStringLiteral("TOKEN-B")); }, false},
    };
    go("P2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QStringLiteral("TOKEN-A"));
        int replies = 0;
        auto reply = probe("P2")->forSession([&] { ++replies; });
        c.between();
        reply();
        EXPECT_EQ(replies, c.lands ? 1 : 0);
    }
}

} // namespace
