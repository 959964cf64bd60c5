/*
 * Drives alerts through the static functions of VTAlertView and checks which buttons the titles
 * produce, in what order a tap acts, how alerts stack and what gets drawn. The list of open alerts
 * and the records are reached statically and outlive a test, so the fixture resets them and builds
 * a new key window each time. Tests open an alert with showAlertWithTitle, press a button by its
 * title or tap the view, then read visibleAlerts() and records(). Steps that depend on an
 * animation move the clock by hand.
 */
#include "ui/VTAlertPopupView.h"
#include "ui/VTAlertView.h"

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

using ui::VTAlertPopupView;
using ui::VTAlertView;
using Style = VTAlertPopupView::ButtonStyle;

namespace {

class VTAlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTAlertView::reset();
        window = std::make_unique<kit::Window>(QRectF(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The alerts are subviews of the window, so they are cleared while it still exists.
        VTAlertView::reset();
        window.reset();
    }
    std::unique_ptr<kit::Window> window;
};

} // namespace

TEST_F(VTAlertViewTest, ButtonsOnlyWhenTitled) {
    int calls = 0;
    // The title decides whether there is a button, not the callback: both callbacks are passed
    // here, yet the null left title leaves one button, as wide as the box.
    auto* rightOnly = VTAlertView::showAlertWithTitle("提示", "确定删除？", QString(), "确定",
                                                      [&] { calls += 100; }, [&] { ++calls; });
    ASSERT_EQ(rightOnly->buttons().size(), 1);
    EXPECT_EQ(rightOnly->buttons()[0].style, Style::Default);
    EXPECT_EQ(rightOnly->buttons()[0].button->frame().width(), rightOnly->box()->frame().width());
    EXPECT_EQ(rightOnly->buttons()[0].button->frame().height(), 44);

    auto* leftOnly = VTAlertView::showAlertWithTitle(QString(), "只有取消", "取消", "", {}, {});
    ASSERT_EQ(leftOnly->buttons().size(), 1);
    EXPECT_EQ(leftOnly->buttons()[0].style, Style::Cancel);

    auto* both = VTAlertView::showAlertWithTitle("更新提醒", "发现新版本，是否现在更新？", "取消", "更新", {}, {});
    ASSERT_EQ(both->buttons().size(), 2);
    EXPECT_EQ(both->buttons()[0].title, "取消");
    EXPECT_LT(both->buttons()[0].button->frame().x(), both->buttons()[1].button->frame().x());
    // Opening an alert does not close the earlier ones. The list keeps the order of opening, and
    // the newest is the window's last subview.
    EXPECT_EQ(VTAlertView::visibleAlerts(), (QList<VTAlertPopupView*>{rightOnly, leftOnly, both}));
    EXPECT_EQ(window->subviews().last(), both);

    const auto records = VTAlertView::records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(records[0].leftButton.isNull());
    EXPECT_EQ(records[0].rightButton, "确定");
    // This alert was given an empty right title, not a null one; the record shows both as null.
    EXPECT_TRUE(records[1].rightButton.isNull());
    EXPECT_EQ(calls, 0);
}

TEST_F(VTAlertViewTest, ATapRunsItsCallbackThenCloses) {
    QStringList log;
    // A QPointer turns null when its object is deleted, which makes the alert's end visible below.
    QPointer<VTAlertPopupView> alert = VTAlertView::showAlertWithTitle(
        "提示", "确定退出登录？", "取消", "确定",
        [&] { log << "left"; },
        [&] { log << QString("right, still listed: %1").arg(VTAlertView::visibleAlerts().size()); });
    EXPECT_TRUE(VTAlertView::pressButton("确定"));
    EXPECT_EQ(log, QStringList{"right, still listed: 1"});
    EXPECT_TRUE(VTAlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(VTAlertView::records().last().pressed, "确定");
    // It fades out, then goes away; a second tap during the fade does nothing.
    ASSERT_TRUE(alert);
    alert->buttons()[0].button->tap();
    EXPECT_EQ(log.size(), 1);
    kit::test::advance(0.3);
    // Deferred deletion waits for an event loop, so the pending delete events are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alert);
}

TEST_F(VTAlertViewTest, ATitledButtonWithoutCallbackJustCloses) {
    VTAlertView::showAlertWithTitle("提示", "已提交", QString(), "好", {}, {});
    // A title that no open button has gives false and leaves the alert open.
    EXPECT_FALSE(VTAlertView::pressButton("取消"));
    EXPECT_TRUE(VTAlertView::pressButton("好"));
    EXPECT_TRUE(VTAlertView::visibleAlerts().isEmpty());
    EXPECT_FALSE(VTAlertView::pressButton("好"));
}

TEST_F(VTAlertViewTest, ACallbackMayOpenTheNextAlert) {
    VTAlertView::showAlertWithTitle("第一步", "继续？", "取消", "继续", {}, [] {
        VTAlertView::showAlertWithTitle("第二步", "完成", QString(), "好", {}, {});
    });
    EXPECT_TRUE(VTAlertView::pressButton("继续"));
    ASSERT_EQ(VTAlertView::visibleAlerts().size(), 1);
    // The second alert opens while the first is still listed, so closing has to remove the one
    // that was pressed and not the newest.
    EXPECT_EQ(VTAlertView::visibleAlerts()[0]->title(), "第二步");
}

TEST_F(VTAlertViewTest, Renders) {
    auto* screen = new kit::View(QRectF(0, 0, 320, 568));
    // This backdrop has a lightness of 241, so a value under 200 near the corner shows the
    // dimming.
    screen->setBackgroundColor(kit::rgb(241, 241, 241));
    window->screenLayer()->addSubview(screen);
    screen->show();
    VTAlertView::showAlertWithTitle("更新提醒", "发现新版本，是否现在更新？", "取消", "更新", {}, {});
    kit::test::advance(0.3);   // past the bounce
    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    const QImage shot = window->snapshot(2.0);
    EXPECT_TRUE(shot.save(dir + "/VTAlertView.png"));
    // The window behind is dimmed.
    EXPECT_LT(shot.pixelColor(10, 10).lightness(), 200);
}

TEST_F(VTAlertViewTest, AnAlertWithoutButtonsClosesOnATap) {
    // Without titles the two callbacks have no button to run from, so a tap on the alert itself is
    // the way to close it.
    auto* alert = VTAlertView::showAlertWithTitle("提示", "没有按钮", QString(), QString(), [] {}, [] {});
    EXPECT_TRUE(alert->buttons().isEmpty());
    kit::test::settle();
    EXPECT_TRUE(kit::test::tapAt(alert, QPointF(10, 10)));
    EXPECT_TRUE(VTAlertView::visibleAlerts().isEmpty());

    // One with a button stays until the button is tapped.
    auto* asking = VTAlertView::showAlertWithTitle("提示", "有按钮", QString(), "好", {}, {});
    kit::test::settle();
    kit::test::tapAt(asking, QPointF(10, 10));
    EXPECT_EQ(VTAlertView::visibleAlerts().size(), 1);
}
