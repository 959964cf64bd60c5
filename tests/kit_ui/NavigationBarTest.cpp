// The navigation bar: its frame, items, per-screen hiding, styling, and a
// rendered sample screen.

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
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
class Sample : public ViewController {
public:
    explicit Sample(QString title, bool hideBar = false) : m_hideBar(hideBar) { setTitle(title); }
    void viewDidLoad() override {
        view()->setBackgroundColor(rgb(241, 241, 241));
        auto* label = new QLabel(QStringLiteral("挂号须知"), view());
        label->setGeometry(20, 84, 280, 30);
        auto* back = new QPushButton(QStringLiteral("返回"));
        back->resize(40, 30);
        QObject::connect(back, &QPushButton::clicked, [this] { ++backTaps; });
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
    }
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        navigationController()->setNavigationBarHidden(m_hideBar, animated);
    }
    int backTaps = 0;

private:
    bool m_hideBar;
};
} // namespace

TEST(NavigationBar, ShowsTheTopScreensItemAndHidesPerScreen) {
    Window window;
    auto nav = std::make_shared<NavigationController>(std::make_shared<Sample>(QStringLiteral("预约挂号")));
    NavigationBar* bar = nav->navigationBar();
    bar->setBarTintColor(rgb(225, 87, 133));
    bar->setTitleTextAttributes(Qt::white, systemFont(19));
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    kit::test::advance(0.3);

    EXPECT_EQ(bar->frame(), QRectF(0, 20, 320, 44));
    EXPECT_EQ(bar->frame().bottom(), 64);
    EXPECT_EQ(kit::test::navigationTitle(), QStringLiteral("预约挂号"));
    QWidget* back = kit::test::findViewByText(QStringLiteral("返回"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(bar->isAncestorOf(back));
    EXPECT_TRUE(kit::test::tap(back));
    EXPECT_EQ(static_cast<Sample*>(nav->topViewController().get())->backTaps, 1);
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("挂号须知")), nullptr);

    const QString path = kit::test::renderWindow(QStringLiteral("kit_ui_navigation_bar_sample"));
    ASSERT_FALSE(path.isEmpty());
    QImage shot(path);
    ASSERT_EQ(shot.size(), QSize(640, 1136));
    EXPECT_EQ(shot.pixelColor(4, 4), rgb(225, 87, 133)) << "the status area takes the bar's colour";
    EXPECT_EQ(shot.pixelColor(600, 100), rgb(225, 87, 133));
    EXPECT_EQ(shot.pixelColor(600, 600), rgb(241, 241, 241));

    // The next screen hides the bar; going back shows it again, with the
    // first screen's items.
    nav->pushViewController(std::make_shared<Sample>(QStringLiteral("全屏"), true), true);
    kit::test::advance(0.3);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(kit::test::navigationTitle(), QString());
    nav->popViewController(true);
    kit::test::advance(0.3);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(kit::test::navigationTitle(), QStringLiteral("预约挂号"));
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("返回")), nullptr);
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
    QPointer<QPushButton> guard(right);
    screen->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
    EXPECT_EQ(right->geometry(), QRect(320 - 8 - 50, 7, 50, 30));
    // The same view in a new item stays alive.
    screen->navigationItem()->setRightBarButtonItem(new BarButtonItem(right));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("完成")), nullptr);
    screen->navigationItem()->setRightBarButtonItem(nullptr);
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
    EXPECT_EQ(tapped, QPointF(100, 50));

    // A view over it takes the tap; one that takes no touches does not.
    auto* cover = new View(QRectF(0, 0, 320, 568));
    window.addSubview(cover);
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
    EXPECT_FALSE(pan->simulate(GestureState::Changed, QPointF(5, 0)));   // not begun
    pan->simulate(GestureState::Began, QPointF(0, 0));
    pan->simulate(GestureState::Changed, QPointF(30, 4));
    pan->simulate(GestureState::Ended, QPointF(60, 4));
    EXPECT_EQ(states, QList<GestureState>({GestureState::Began, GestureState::Changed, GestureState::Ended}));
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
    EXPECT_FALSE(pinch->simulate(GestureState::Began, 1.0));
}
