// The navigation bar: its frame, items, per-screen hiding, styling, and a
// rendered sample screen.

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/PinchGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// Puts screens in a real window under a NavigationController, pushes and pops them, and checks the
// bar through frames, text lookups, taps and rendered pixels. Sample is the screen most bar tests
// use: it decides in viewWillAppear whether the bar is hidden, so the bar follows whichever screen
// is appearing. Pushes and pops are given time with kit::test::advance before their results are
// read, while some property changes are checked at once. The last test leaves the bar aside and
// drives gesture recognizers with real taps and simulated states.
class Sample : public ViewController {
public:
    explicit Sample(QString title, bool hideBar = false) : m_hideBar(hideBar) { setTitle(title); }
    void viewDidLoad() override {
        view()->setBackgroundColor(rgb(241, 241, 241));
        auto* label = new QLabel(QStringLiteral("挂号须知"), view());
        // y 84 is 20 below the bar's bottom edge at 64, so the label stays uncovered although the
        // view itself starts at the top of the window.
        label->setGeometry(20, 84, 280, 30);
    }
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // Passes false as well as true: a screen that wants the bar has to bring it back after one
        // that hid it. The controller is used unchecked, so a Sample must sit in a navigation
        // stack when it appears.
        navigationController()->setNavigationBarHidden(m_hideBar, animated);
    }
    // A left item of the screen's own, as the app's screens give one.
    void giveOwnBackButton() {
        auto* back = new Button(QRectF(0, 0, 30, 40));
        back->setObjectName(QStringLiteral("ownBack"));
        back->setImage(Image::named(QStringLiteral("navi_default_back.png")));
        // The action captures this, so the screen must be alive whenever its button is tapped.
        back->addAction(ControlEvent::TouchUpInside, [this] { ++backTaps; });
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
    }
    int backTaps = 0;

private:
    bool m_hideBar;
};
} // namespace

TEST(NavigationBar, ShowsTheTopScreensItemAndHidesPerScreen) {
    Window window;
    auto first = std::make_shared<Sample>(QStringLiteral("预约挂号"));
    auto nav = std::make_shared<NavigationController>(first);
    NavigationBar* bar = nav->navigationBar();
    bar->setBarTintColor(rgb(225, 87, 133));
    bar->setTitleTextAttributes(Qt::white, systemFont(19));
    bar->setTintColor(Qt::white);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    kit::test::advance(0.3);

    // The bar starts below the 20 point status area: 20 + 44 gives the bottom edge at 64 that the
    // other tests count on.
    EXPECT_EQ(bar->frame(), QRectF(0, 20, 320, 44));
    EXPECT_EQ(bar->frame().bottom(), 64);
    EXPECT_EQ(kit::test::navigationTitle(), QStringLiteral("预约挂号"));
    EXPECT_EQ(bar->backItemView(), nullptr) << "nothing under the first screen";
    first->giveOwnBackButton();
    // Searching inside the bar, with no advance in between, shows that a new item's view is put
    // there at once.
    QWidget* own = bar->findChild<QWidget*>(QStringLiteral("ownBack"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(kit::test::tap(own));
    EXPECT_EQ(first->backTaps, 1);
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("挂号须知")), nullptr);
    first->navigationItem()->setLeftBarButtonItem(nullptr);

    // A screen above gets the phone's back item: the chevron in the tint
    // colour and the title of the screen below.
    nav->pushViewController(std::make_shared<Sample>(QStringLiteral("挂号须知")), true);
    kit::test::advance(0.3);
    Button* back = bar->backItemView();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentTitle(), QStringLiteral("预约挂号"));
    EXPECT_EQ(back->currentTitleColor(), QColor(Qt::white));
    EXPECT_FALSE(back->currentImage().isNull());
    EXPECT_EQ(back->frame().x(), 8);
    EXPECT_EQ(bar->findChildren<QPushButton*>().size(), 0) << "no desktop push button in the bar";

    const QString path = kit::test::renderWindow(QStringLiteral("kit_ui_navigation_bar_sample"));
    ASSERT_FALSE(path.isEmpty());
    QImage shot(path);
    // The picture has two pixels to a point, so 320 × 568 becomes 640 × 1136. Pixel (600, 100) is
    // point (300, 50), inside the bar; (600, 600) is point (300, 300), in the screen's background;
    // (4, 4) lies above the bar's frame.
    ASSERT_EQ(shot.size(), QSize(640, 1136));
    EXPECT_EQ(shot.pixelColor(4, 4), rgb(225, 87, 133)) << "the status area takes the bar's colour";
    EXPECT_EQ(shot.pixelColor(600, 100), rgb(225, 87, 133));
    EXPECT_EQ(shot.pixelColor(600, 600), rgb(241, 241, 241));
    int white = 0;   // the chevron's strokes, left of the back title
    // In points this is x 8 to 22 and y 30 to 54, starting at the back item's left edge. Only pure
    // white counts, so blended edge pixels do not, and the threshold asks for solid strokes.
    for (int x = 16; x < 44; ++x)
        for (int y = 60; y < 108; ++y) white += shot.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 40);

    EXPECT_TRUE(kit::test::tap(back));
    kit::test::advance(0.3);
    EXPECT_EQ(nav->count(), 1) << "the back item goes back";
    EXPECT_EQ(kit::test::navigationTitle(), QStringLiteral("预约挂号"));
    EXPECT_EQ(bar->backItemView(), nullptr);

    // The next screen hides the bar; going back shows it again, with the
    // first screen's items.
    nav->pushViewController(std::make_shared<Sample>(QStringLiteral("全屏"), true), true);
    kit::test::advance(0.3);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(bar->isVisible());
    // The screen does have a title, but the lookup gives an empty string while the bar is hidden.
    EXPECT_EQ(kit::test::navigationTitle(), QString());
    nav->popViewController(true);
    kit::test::advance(0.3);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(kit::test::navigationTitle(), QStringLiteral("预约挂号"));
}

TEST(NavigationBar, AScreenWhoseLayoutStopsAtTheTopEdgeSitsBelowTheBar) {
    Window window;
    auto first = std::make_shared<Sample>(QStringLiteral("首页"));
    auto nav = std::make_shared<NavigationController>(first);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    kit::test::advance(0.3);
    EXPECT_EQ(first->view()->frame(), QRectF(0, 0, 320, 568)) << "by default a view reaches under the bars";

    // Set while the view loads, as a screen does: placed below the bar, so
    // what it puts at y 0 shows right under it.
    class Below : public Sample {
    public:
        Below() : Sample(QStringLiteral("网页")) {}
        void viewDidLoad() override {
            Sample::viewDidLoad();
            // Runs while the push is loading the view, before the view has its final place, so the
            // setting has to be honoured when the stack lays it out.
            setEdgesForExtendedLayout(RectEdgeNone);
            auto* top = new View(QRectF(0, 0, 320, 10), view());
            top->setObjectName(QStringLiteral("atTop"));
        }
    };
    auto below = std::make_shared<Below>();
    nav->pushViewController(below, true);
    kit::test::advance(0.3);
    // The view is shortened as well as moved: 568 - 64 = 504, which keeps its bottom at the
    // window's bottom edge.
    EXPECT_EQ(below->view()->frame(), QRectF(0, 64, 320, 504));
    auto* atTop = below->view()->findChild<View*>(QStringLiteral("atTop"));
    ASSERT_NE(atTop, nullptr);
    // y 0 in the view maps to 64 in the window, right under the bar.
    EXPECT_EQ(atTop->mapTo(&window, QPoint(0, 0)).y(), 64);

    // Changed afterwards, the view moves at once; all edges back: full screen.
    below->setEdgesForExtendedLayout(RectEdgeAll);
    EXPECT_EQ(below->view()->frame(), QRectF(0, 0, 320, 568));
    // Every edge but the top gives the same frame as no edges did, so here the top edge alone
    // decides whether the view goes under the bar.
    below->setEdgesForExtendedLayout(RectEdgeLeft | RectEdgeBottom | RectEdgeRight);
    EXPECT_EQ(below->view()->frame(), QRectF(0, 64, 320, 504));
    // While the stack hides its bar there is nothing to stay below.
    nav->setNavigationBarHidden(true);
    // The edge setting itself is untouched; the frame is worked out again each time the bar goes
    // or returns, so showing the bar puts the view back at 64.
    EXPECT_EQ(below->view()->frame(), QRectF(0, 0, 320, 568));
    nav->setNavigationBarHidden(false);
    EXPECT_EQ(below->view()->frame(), QRectF(0, 64, 320, 504));
    // Back down, the first screen still reaches under the bars.
    nav->popViewController(true);
    kit::test::advance(0.3);
    EXPECT_EQ(first->view()->frame(), QRectF(0, 0, 320, 568));
}

TEST(NavigationBar, BackItemFollowsTheScreenBelowAndTheAppsOwnPicture) {
    const Image own = Image::named(QStringLiteral("navi_default_back.png"));
    ASSERT_FALSE(own.isNull());
    // The first field names the case in a failure's trace. The three flags after belowTitle set
    // the case up; shows and title are what is expected, and title is not looked at when shows is
    // false.
    struct Case {
        const char* what;
        QString belowTitle;
        bool ownPicture, ownLeftItem, hidesBack;
        bool shows;
        QString title;
    };
    // A four-character title is used as it is, while an empty one and the thirteen-character one
    // both give way to the general word for going back. The app's own picture changes the image
    // only, not the title.
    const Case cases[] = {
        {"title of the screen below", QStringLiteral("科室列表"), false, false, false, true, QStringLiteral("科室列表")},
        {"no title below", QString(), false, false, false, true, QStringLiteral("返回")},
        {"too long a title below", QStringLiteral("心血管内科专家门诊预约须知"), false, false, false, true,
         QStringLiteral("返回")},
        {"the app's own picture", QStringLiteral("科室列表"), true, false, false, true, QStringLiteral("科室列表")},
        {"a left item of the screen's own", QStringLiteral("科室列表"), false, true, false, false, QString()},
        {"back button hidden", QStringLiteral("科室列表"), false, false, true, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window and stack for each case keep one case's picture or items from reaching the
        // next.
        Window window;
        auto nav = std::make_shared<NavigationController>(std::make_shared<Sample>(c.belowTitle));
        NavigationBar* bar = nav->navigationBar();
        if (c.ownPicture) bar->setBackIndicatorImage(own);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto top = std::make_shared<Sample>(QStringLiteral("医生"));
        nav->pushViewController(top, false);
        kit::test::advance(0.3);
        // Given once the back item has had time to appear, so this checks that an existing back
        // item is taken away, not just that none is made.
        if (c.ownLeftItem) top->giveOwnBackButton();
        top->navigationItem()->setHidesBackButton(c.hidesBack);
        kit::test::advance(0.1);
        Button* back = bar->backItemView();
        // Compares presence with expectation in both directions. A mismatch ends the whole test,
        // so the cases after it do not run.
        ASSERT_EQ(back != nullptr, c.shows);
        if (!back) continue;
        EXPECT_EQ(back->currentTitle(), c.title);
        // Pixels are compared so that the default chevron cannot pass for the app's picture, nor
        // the other way round.
        if (c.ownPicture) EXPECT_EQ(back->currentImage().pixels(), own.pixels());
        else EXPECT_NE(back->currentImage().pixels(), own.pixels());
    }
}

TEST(NavigationBar, ItemsCanBeReplacedRemovedAndReused) {
    Window window;
    auto screen = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(screen);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    kit::test::advance(0.3);

    auto* right = new QPushButton(QStringLiteral("完成"));
    right->resize(50, 30);
    // A QPointer turns null when its widget is deleted, so the test can ask about the button's
    // life without touching a dead pointer.
    QPointer<QPushButton> guard(right);
    screen->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
    // The view keeps its own size: x is 320 - 8 - 50 = 262, and y is (44 - 30) / 2 = 7, centred in
    // the bar's height.
    EXPECT_EQ(right->geometry(), QRect(320 - 8 - 50, 7, 50, 30));
    // The same view in a new item stays alive.
    screen->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
    // Deferred deletions wait for the event loop; running them now would expose a button that the
    // replaced item had scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("完成")), nullptr);
    screen->navigationItem()->setRightBarButtonItem(nullptr);
    // The same flush, now with no item holding the button: it must be gone, which shows that the
    // view is owned through its item and not by the caller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kit::test::findViewByText(QStringLiteral("完成")), nullptr);
    EXPECT_TRUE(guard.isNull());
}

TEST(Gestures, TapPanAndPinchReportTheirValues) {
    Window window;
    auto screen = std::make_shared<ViewController>();
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    auto* target = new View(QRectF(10, 100, 200, 100), screen->view());
    QPointF tapped;
    auto* tap = new TapGestureRecognizer([&](GestureRecognizer& g) { tapped = g.locationInView(); });
    tap->attachTo(target);
    EXPECT_TRUE(kit::test::tap(target));
    // The tap lands in the middle of the 200 × 100 target and is reported in the target's own
    // coordinates, not as the window's (110, 150).
    EXPECT_EQ(tapped, QPointF(100, 50));

    // A view over it takes the tap; one that takes no touches does not.
    auto* cover = new View(QRectF(0, 0, 320, 568));
    // Added to the window after the screen's view, so it lies on top and covers the target
    // completely.
    window.addSubview(cover);
    // Cleared so that the last check cannot pass on the value left by the first tap.
    tapped = {};
    EXPECT_FALSE(kit::test::tap(target));
    cover->setUserInteractionEnabled(false);
    EXPECT_TRUE(kit::test::tap(target));
    EXPECT_EQ(tapped, QPointF(100, 50));

    QList<GestureState> states;
    QPointF last;
    auto* pan = new PanGestureRecognizer([&](GestureRecognizer& g) {
        states << g.state();
        last = static_cast<PanGestureRecognizer&>(g).translationInView();
    });
    pan->attachTo(target);
    // A gesture has to begin before it can change. This call is refused and the handler does not
    // run, which is why states holds three entries below, not four.
    EXPECT_FALSE(pan->simulate(GestureState::Changed, QPointF(5, 0)));   // not begun
    pan->simulate(GestureState::Began, QPointF(0, 0));
    pan->simulate(GestureState::Changed, QPointF(30, 4));
    pan->simulate(GestureState::Ended, QPointF(60, 4));
    EXPECT_EQ(states, QList<GestureState>({GestureState::Began, GestureState::Changed, GestureState::Ended}));
    // The translation is the total since the start, not a sum of steps: after 30 and then 60 it is
    // 60, not 90.
    EXPECT_EQ(last, QPointF(60, 4));

    double scale = 0;
    auto* pinch = new PinchGestureRecognizer([&](GestureRecognizer& g) {
        scale = static_cast<PinchGestureRecognizer&>(g).scale();
    });
    pinch->attachTo(target);
    pinch->simulate(GestureState::Began, 1.0);
    pinch->simulate(GestureState::Changed, 2.5);
    EXPECT_DOUBLE_EQ(scale, 2.5);
    pinch->setEnabled(false);
    // A disabled recognizer refuses even Began, which it accepted while enabled.
    EXPECT_FALSE(pinch->simulate(GestureState::Began, 1.0));
}
