#include "ui/VTTimerActionView.h"

#include "kit/foundation/Clock.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

using ui::VTTimerActionView;

namespace {

// What the control shows: the seconds while counting, "button" while waiting.
QString shown(VTTimerActionView& v) {
    if (!v.btnAction()->isHidden()) return QStringLiteral("button");
    if (!v.lblTimer()->isHidden()) return v.lblTimer()->text();
    return QStringLiteral("nothing");
}

} // namespace

TEST(VTTimerActionView, CountsDownThenOffersTheButton) {
    VTTimerActionView v(QRectF(0, 0, 280, 64));
    EXPECT_EQ(shown(v), "nothing");
    EXPECT_EQ(v.btnAction()->frame(), QRectF(0, 10, 280, 44));
    EXPECT_EQ(v.lblTimer()->frame(), QRectF(0, 10, 112, 44));
    EXPECT_EQ(v.lblTips()->frame(), QRectF(112, 10, 168, 44));
    EXPECT_EQ(v.lblTips()->text(), " 秒重新发送");
    EXPECT_EQ(v.btnAction()->title(kit::ControlState::Normal), "重新发送验证码");

    int sends = 0;
    v.setTimerCount(3);
    v.reSet();
    v.runWithAction([&] { ++sends; });
    QStringList seen{shown(v)};
    for (int i = 0; i < 5; ++i) {
        kit::test::advance(1);
        seen << shown(v);
    }
    EXPECT_EQ(seen, (QStringList{"3", "2", "1", "0", "button", "button"}));
    EXPECT_FALSE(v.actionTimer()->isValid());

    // The tap sends again and starts the next countdown from timerCount.
    v.btnAction()->tap();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(shown(v), "3");
    kit::test::advance(4);
    EXPECT_EQ(shown(v), "button");
}

TEST(VTTimerActionView, RunTwiceKeepsOneTimerAndRunWithoutResetUsesCount) {
    VTTimerActionView v(QRectF(0, 0, 280, 64));
    v.setTimerCount(60);
    v.reSet();
    v.runWithAction([] {});
    auto first = v.actionTimer();
    v.runWithAction([] {});
    EXPECT_FALSE(first->isValid());
    kit::test::advance(1);
    EXPECT_EQ(shown(v), "59");   // one tick a second, not two

    // A count of 0 without reSet: the button is back after one second.
    VTTimerActionView w(QRectF(0, 0, 280, 64));
    w.runWithAction([] {});
    EXPECT_EQ(shown(w), "0");
    kit::test::advance(1);
    EXPECT_EQ(shown(w), "button");
}

TEST(VTTimerActionView, ATapWithoutCallbackAndAViewGoneMidCount) {
    VTTimerActionView v(QRectF(0, 0, 280, 64));
    v.setActionBtnHidden(false);
    v.btnAction()->tap();
    EXPECT_EQ(shown(v), "button");
    EXPECT_EQ(v.actionTimer(), nullptr);

    auto* w = new VTTimerActionView(QRectF(0, 0, 280, 64));
    w->setTimerCount(60);
    w->reSet();
    w->runWithAction([] {});
    auto timer = w->actionTimer();
    delete w;   // a screen that leaves during a countdown
    EXPECT_FALSE(timer->isValid());
    kit::test::advance(3);
}
