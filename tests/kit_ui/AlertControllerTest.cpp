/*
 * Shows alerts and action sheets, answers them by title, by index or by a tap on the button, and
 * checks that they close and report the choice. The handlers write to local lists and counters,
 * which show what ran and how often. An alert becomes a child view of the window it is shown on;
 * with no window given it goes over the key window if there is one. Alerts can be stacked, and the
 * test helpers act on the topmost one.
 */
#include "kit/testing/AlertTesting.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(AlertController, PressByTitleClosesThenRunsTheAction) {
    View window(QRectF(0, 0, 320, 568));
    window.show();
    QStringList ran;
    auto* alert = new AlertController(QString(), QStringLiteral("确定要取消订单吗？"));
    alert->addAction(QStringLiteral("取消"), AlertAction::Style::Cancel, [&] { ran << QStringLiteral("cancel"); });
    alert->addAction(QStringLiteral("确定"), AlertAction::Style::Default, [&] {
        // The alert is already gone when the handler runs.
        EXPECT_EQ(test::shownAlert(), nullptr);
        ran << QStringLiteral("ok");
    });
    alert->show(&window);
    ASSERT_EQ(test::shownAlert(), alert);
    EXPECT_EQ(alert->parentWidget(), &window);
    // The alert covers the window completely, not just the area of its box.
    EXPECT_EQ(alert->frame(), QRectF(0, 0, 320, 568));
    EXPECT_EQ(alert->buttonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    // An unknown title returns false and leaves the alert open, which is why the next press can
    // succeed.
    EXPECT_FALSE(test::pressAlertButton(QStringLiteral("好")));
    EXPECT_TRUE(test::pressAlertButton(QStringLiteral("确定")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(test::pressAlertButton(QStringLiteral("确定")));   // closed
    // The history keeps the alert after it has closed. The two presses that returned false add no
    // entry.
    ASSERT_EQ(test::alertHistory().size(), 1);
    EXPECT_EQ(test::alertHistory()[0].message, QStringLiteral("确定要取消订单吗？"));
    EXPECT_EQ(test::alertHistory()[0].pressed, QStringLiteral("确定"));
    test::settle();
}

TEST(AlertController, StacksAlertsAndTapsReachTheButtons) {
    int first = 0, second = 0;
    AlertController::make(QString(), QStringLiteral("a"), QStringLiteral("好"), [&] { ++first; })->show();
    AlertController::make(QStringLiteral("无法拍照"), QStringLiteral("b"), QStringLiteral("关闭"), [&] { ++second; })->show();
    ASSERT_EQ(AlertController::visibleAlerts().size(), 2);
    EXPECT_EQ(test::shownAlert()->title(), QStringLiteral("无法拍照"));
    // A real tap on the button view.
    Button* close = nullptr;
    // Looks up the button view itself, so the tap takes the button's own path instead of the
    // helper's.
    for (Button* b : test::shownAlert()->findChildren<Button*>())
        if (b->currentTitle() == QStringLiteral("关闭")) close = b;
    ASSERT_TRUE(close);
    close->tap();
    EXPECT_EQ(second, 1);
    // With the upper alert closed, the first one is the shown alert again and its button can be
    // pressed.
    EXPECT_TRUE(test::pressAlertButton(QStringLiteral("好")));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(test::shownAlert(), nullptr);
    test::settle();
}

TEST(ActionSheet, CancelIndexFollowsTheOptionsAndTagIsKept) {
    View window(QRectF(0, 0, 320, 568));
    window.show();
    auto* sheet = new ActionSheet(QString(), {QStringLiteral("拍照"), QStringLiteral("从相册选择")}, QStringLiteral("取消"));
    sheet->setTag(10002);
    QList<int> clicked;
    int tag = 0;
    sheet->onClicked = [&](ActionSheet* s, int index) {
        clicked << index;
        tag = s->tag();
    };
    // The options take indices 0 and 1, so the cancel button comes last at 2 and the sheet has
    // three buttons.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitle(2), QStringLiteral("取消"));
    sheet->show(&window);
    ASSERT_EQ(test::shownActionSheet(), sheet);
    EXPECT_TRUE(test::chooseActionSheetButton(1));
    EXPECT_EQ(clicked, QList<int>{1});
    EXPECT_EQ(tag, 10002);
    EXPECT_EQ(test::shownActionSheet(), nullptr);
    auto* noCancel = new ActionSheet(QStringLiteral("选择"), {QStringLiteral("A")});
    // Without a cancel title the index is -1, which can match no button.
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    noCancel->show(&window);
    // The only button has index 0, so 1 is out of range. The refused click leaves the sheet open,
    // hence the dismiss() after it.
    EXPECT_FALSE(noCancel->clickButton(1));
    noCancel->dismiss();
    test::settle();
}

TEST(AlertController, GoesOverTheKeyWindowAboveItsScreens) {
    Window window(QRectF(0, 0, 320, 568));
    window.makeKeyAndVisible();
    // Shown after the window, this view would be picked by code that took the newest top-level
    // view instead of the key window.
    auto* other = new View(QRectF(0, 0, 100, 100));   // another top-level view
    other->show();
    auto* alert = AlertController::make(QString(), QStringLiteral("已在其他设备登录"), QStringLiteral("好"));
    alert->show();
    EXPECT_EQ(alert->parentWidget(), &window);
    EXPECT_EQ(window.subviews().last(), alert);
    EXPECT_TRUE(test::pressAlertButton(QStringLiteral("好")));
    delete other;
    test::settle();
}
