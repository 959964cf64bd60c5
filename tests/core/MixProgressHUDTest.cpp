#include "ui/MixProgressHUD.h"
#include "ui/MixProgressHUDView.h"

#include "kit/foundation/Clock.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Window.h"

#include <QDir>
#include <gtest/gtest.h>

using ui::MixProgressHUD;
using Kind = MixProgressHUD::Kind;

namespace {

class MixProgressHUDTest : public ::testing::Test {
protected:
    void SetUp() override {
        MixProgressHUD::reset();
        window = std::make_unique<kit::Window>(QRectF(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        MixProgressHUD::reset();
        window.reset();
    }
    // A stand-in screen in the window's screen layer.
    kit::View* putScreen(const QColor& color) {
        auto* screen = new kit::View(QRectF(0, 0, 320, 568));
        screen->setBackgroundColor(color);
        window->screenLayer()->addSubview(screen);
        screen->show();
        return screen;
    }
    std::unique_ptr<kit::Window> window;
};

} // namespace

TEST_F(MixProgressHUDTest, BusyUntilDismissedThenFades) {
    MixProgressHUD::show("加载中...");
    EXPECT_TRUE(MixProgressHUD::isVisible());
    EXPECT_EQ(MixProgressHUD::currentKind(), Kind::Busy);
    kit::test::advance(30);   // a busy view stays as long as it takes
    EXPECT_EQ(MixProgressHUD::currentText(), "加载中...");
    ASSERT_NE(MixProgressHUD::view(), nullptr);
    EXPECT_EQ(MixProgressHUD::view()->parentWidget(), window.get());
    EXPECT_TRUE(MixProgressHUD::view()->testAttribute(Qt::WA_TransparentForMouseEvents));

    MixProgressHUD::dismiss();   // what a screen's will-disappear step does
    kit::test::advance(0.5);
    EXPECT_FALSE(MixProgressHUD::isVisible());
    EXPECT_TRUE(MixProgressHUD::view()->isHidden());
    const auto records = MixProgressHUD::records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].kind, Kind::Dismiss);
    EXPECT_DOUBLE_EQ(records[1].time, 30);
}

TEST_F(MixProgressHUDTest, MarksShowOneSecondAndANewTextReplacesTheOld) {
    MixProgressHUD::showSuccess("保存成功");
    kit::test::advance(0.9);
    EXPECT_EQ(MixProgressHUD::currentText(), "保存成功");
    EXPECT_EQ(MixProgressHUD::currentKind(), Kind::Success);
    kit::test::advance(0.5);
    EXPECT_FALSE(MixProgressHUD::isVisible());

    // An error shown 0.5 s into another message gets its own full second.
    MixProgressHUD::showError("网络错误");
    kit::test::advance(0.5);
    MixProgressHUD::showError("请求失败");
    kit::test::advance(0.9);
    EXPECT_EQ(MixProgressHUD::currentText(), "请求失败");
    EXPECT_EQ(MixProgressHUD::currentKind(), Kind::Error);
    kit::test::advance(0.3);
    EXPECT_FALSE(MixProgressHUD::isVisible());

    // A busy view shown during a mark's fade is not hidden by it.
    MixProgressHUD::showError("x");
    kit::test::advance(1.05);
    MixProgressHUD::show("提交中");
    kit::test::advance(1);
    EXPECT_TRUE(MixProgressHUD::isVisible());
    EXPECT_FALSE(MixProgressHUD::view()->isHidden());
    EXPECT_EQ(MixProgressHUD::currentText(), "提交中");
}

// A screen that leaves dismisses the progress view, and the next one may
// show its busy view at once: a text shown as the screen leaves keeps its
// second either way, and the busy view follows it unless dismissed by then.
TEST_F(MixProgressHUDTest, ATextKeepsItsSecondAcrossADismissalAndABusyView) {
    MixProgressHUD::showSuccess("支付成功");
    MixProgressHUD::dismiss();           // the leaving screen
    MixProgressHUD::show("加载中...");   // the next screen's first page
    kit::test::advance(0.9);
    EXPECT_EQ(MixProgressHUD::currentText(), "支付成功");
    EXPECT_EQ(MixProgressHUD::currentKind(), Kind::Success);
    EXPECT_FALSE(MixProgressHUD::view()->isHidden());
    kit::test::advance(0.2);
    EXPECT_EQ(MixProgressHUD::currentText(), "加载中...");
    EXPECT_EQ(MixProgressHUD::currentKind(), Kind::Busy);
    MixProgressHUD::dismiss();
    kit::test::advance(0.5);
    EXPECT_FALSE(MixProgressHUD::isVisible());

    // The page loaded within the second: nothing follows the text.
    MixProgressHUD::showSuccess("反馈成功");
    MixProgressHUD::dismiss();
    MixProgressHUD::show(QString());
    kit::test::advance(0.3);
    MixProgressHUD::dismiss();
    kit::test::advance(0.6);
    EXPECT_EQ(MixProgressHUD::currentText(), "反馈成功");
    kit::test::advance(0.5);
    EXPECT_FALSE(MixProgressHUD::isVisible());
    EXPECT_TRUE(MixProgressHUD::view()->isHidden());

    // A new text replaces it, and cancels the busy view waiting.
    MixProgressHUD::showSuccess("保存成功");
    MixProgressHUD::show("提交中");
    MixProgressHUD::showError("请求失败");
    kit::test::advance(0.9);
    EXPECT_EQ(MixProgressHUD::currentText(), "请求失败");
    kit::test::advance(0.5);
    EXPECT_FALSE(MixProgressHUD::isVisible());

    // Every request is in the record when it was made.
    QStringList texts;
    for (const auto& r : MixProgressHUD::records()) texts << r.text;
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"支付成功", QString(), "加载中...", QString()}));
}

TEST_F(MixProgressHUDTest, DelayedMessageShowsOverTheScreenCurrentThen) {
    kit::View* first = putScreen(Qt::white);
    MixProgressHUD::show("加载中");
    MixProgressHUD::dismiss();
    MixProgressHUD::showError("请求失败", 0.3);
    kit::test::advance(0.2);
    EXPECT_FALSE(MixProgressHUD::isVisible());
    // The screen changes before the message is due.
    delete first;
    kit::View* second = putScreen(kit::rgb(235, 237, 240));
    kit::test::advance(0.1);
    ASSERT_TRUE(MixProgressHUD::isVisible());
    EXPECT_EQ(MixProgressHUD::currentText(), "请求失败");
    EXPECT_DOUBLE_EQ(MixProgressHUD::records().last().time, 0.3);
    // Above every screen.
    EXPECT_EQ(window->subviews().last(), MixProgressHUD::view());
    EXPECT_TRUE(second->isVisible());

    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    const QImage shot = window->snapshot(2.0);
    EXPECT_TRUE(shot.save(dir + "/MixProgressHUD-error.png"));
    // The box is dark in the middle of the window.
    const QRectF box = MixProgressHUD::view()->boxRect();
    const QColor middle = shot.pixelColor(int(box.left() * 2 + 6), int(box.center().y() * 2));
    EXPECT_LT(middle.lightness(), 80);
}

TEST_F(MixProgressHUDTest, ZeroDelayWaitsForTheNextTurnAndNothingCancelsIt) {
    MixProgressHUD::showSuccess("已提交", 0);
    EXPECT_FALSE(MixProgressHUD::isVisible());
    kit::test::drainMain();
    EXPECT_TRUE(MixProgressHUD::isVisible());

    MixProgressHUD::showError("迟到的消息", 0.5);
    MixProgressHUD::dismiss();
    kit::test::advance(0.5);
    EXPECT_EQ(MixProgressHUD::currentText(), "迟到的消息");
}

TEST_F(MixProgressHUDTest, RendersTheBusyView) {
    putScreen(kit::rgb(241, 241, 241));
    MixProgressHUD::show("正在加载，请稍候");
    kit::test::settle();
    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    EXPECT_TRUE(window->snapshot(2.0).save(dir + "/MixProgressHUD-busy.png"));
}
