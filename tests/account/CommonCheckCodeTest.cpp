// The shared SMS-code page: where the code went, the countdown and resend,
// and the typed code handed to the opener's block.

#include "AccountScreenTest.h"

#include "account/CommonCheckCodeViewController.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Window.h"

namespace {

// Each test opens the page through openWith, acts on it as a user would, then reads the visible
// text, the requests sent or the two members the block fills. The fixture is built anew for each
// test, so both start empty.
class CommonCheckCodeTest : public AccountScreenTest {
protected:
    // Opens S90000 over the home page with a block that records what it gets.
    void openWith(const QVariantMap& extra, bool withBlock = true) {
        // This page lies underneath, so a test can tell that the code page has closed by finding
        // S10034 on top again.
        open(QStringLiteral("S10034"));
        QVariantMap params = extra;
        if (withBlock) {
            // The block gets the typed text first and a completion block second. The completion is
            // only stored, so the page stays open until a test runs it.
            params.insert(QStringLiteral("submitBlock"), kit::wrapBlock([this](const QVariantList& args) {
                              submitted << args.value(0).toString();
                              done = kit::unwrapBlock(args.value(1));
                              return QVariant();
                          }));
        }
        open(QStringLiteral("S90000"), params);
    }
    QStringList submitted;
    // Keeps the completion of the latest submit alive after the page is left; a further submit
    // through the block replaces it.
    std::shared_ptr<kit::Block> done;
};

TEST_F(CommonCheckCodeTest, ShowsWhereTheCodeWentAndHandsTheTypedCodeOn) {
    openWith({{"mobile", "13800000001"}});
    EXPECT_EQ(title(), QStringLiteral("验证手机"));
    EXPECT_TRUE(seesText(QStringLiteral("已经向 138 **** 0001 发送了短信验证码！")));
    EXPECT_TRUE(seesText(QStringLiteral("59 秒")));
    EXPECT_TRUE(seesText(QStringLiteral("后重新发送")));
    EXPECT_FALSE(seesText(QStringLiteral("重发短信")));
    screenshot(QStringLiteral("S90000-countdown"));

    // Any text goes to the block, exactly as typed; the page judges nothing.
    ASSERT_TRUE(type(QStringLiteral("请输入验证码"), QStringLiteral("12 ab😀")));
    ASSERT_TRUE(tap(QStringLiteral("提  交")));
    EXPECT_EQ(submitted, QStringList{QStringLiteral("12 ab😀")});
    EXPECT_EQ(topPageId(), QStringLiteral("S90000"));
    ASSERT_TRUE(done);
    (*done)({});
    // Running the completion starts the way back; the page on top is checked a second later.
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
}

// The line under the code's row casts a soft shadow onto the page below it.
TEST_F(CommonCheckCodeTest, TheLineUnderTheCodesRowCastsAShadow) {
    openWith({{"mobile", "13800000001"}});
    auto* page = screenAs<CommonCheckCodeViewController>();
    ASSERT_TRUE(page);
    QWidget* line = page->tableView()->footerView(0);
    ASSERT_TRUE(line);
    kit::Window* window = kit::Window::keyWindow();
    ASSERT_TRUE(window);
    // At scale 1.0 one widget unit is one image pixel, so mapped positions can index the shot
    // directly.
    const QImage shot = window->snapshot(1.0);
    // Rows of the line run from 0 to height - 1, so y = height is the first row below it, taken
    // halfway across.
    const QPoint under = line->mapTo(window, QPoint(line->width() / 2, line->height()));
    const int background = qGray(shot.pixel(under + QPoint(0, 10)));
    // One pixel further down must be more than 8 grey levels darker than the background: against
    // 240, 231 passes and 232 fails.
    EXPECT_LT(qGray(shot.pixel(under + QPoint(0, 1))), background - 8);
    // Ties the reference pixel to the theme's colour, so a shadow reaching ten pixels down cannot
    // pass as background.
    EXPECT_EQ(qGray(shot.pixel(under + QPoint(0, 10))), qGray(ui::theme::formBackground().rgb()));
}

TEST_F(CommonCheckCodeTest, ResendIsOfferedAfterSixtySeconds) {
    openWith({{"mobile", "13800000001"}});
    // The page opens at 59, so 58 seconds leave 1 and one more brings the resend button.
    advance(58);
    EXPECT_TRUE(seesText(QStringLiteral("1 秒")));
    advance(1);
    EXPECT_TRUE(seesText(QStringLiteral("重发短信")));
    EXPECT_FALSE(seesText(QStringLiteral("后重新发送")));
    screenshot(QStringLiteral("S90000-resend"));

    ASSERT_TRUE(tap(QStringLiteral("重发短信")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
    EXPECT_EQ(lastToast(), QStringLiteral("重新发送验证码成功"));
    EXPECT_EQ(sentBody(QStringLiteral("/common/checkcode/getcode.json")).value("type").toInt(), 3);
    // toInt() above would also accept the string "3", so the JSON type is checked separately.
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/getcode.json")).value("type").toString(), QStringLiteral("number"));
    EXPECT_EQ(smsCode(QStringLiteral("13800000001"), QStringLiteral("3")).size(), 6);
    EXPECT_TRUE(seesText(QStringLiteral("60 秒")));

    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> failures = {
        {"refused", {{"kind", "code"}, {"code", "1"}}, QStringLiteral("手机验证码发送失败")},
        {"too often", {{"kind", "flag"}, {"flag", "2"}, {"message", "验证码发送过于频繁，请稍后再试"}},
         QStringLiteral("验证码发送过于频繁，请稍后再试")},
        {"500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", {{"kind", "reply"}, {"reply", "x"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
    };
    // The successful resend was request 1, so the five failures wait for answers 2 to 6.
    int sent = 1;
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(QStringLiteral("/common/checkcode/getcode.json"), c.fault.value("kind").toString(), c.fault);
        // Outlasts the 60 seconds started by the successful resend. Later rounds find the button
        // already there, because a failure starts no countdown.
        advance(61);
        ASSERT_TRUE(tap(QStringLiteral("重发短信")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), ++sent));
        EXPECT_EQ(lastToast(), c.shown);
        // No new countdown after a failure.
        EXPECT_TRUE(seesText(QStringLiteral("重发短信")));
    }
}

TEST_F(CommonCheckCodeTest, NumbersNotElevenLongAreShownPlainAndStillCountDown) {
    // Ten and twelve digits, one on either side of the eleven that get the masked text.
    for (const QString& mobile : {QStringLiteral("1380000000"), QStringLiteral("138000000012")}) {
        SCOPED_TRACE(mobile.toStdString());
        openWith({{"mobile", mobile}});
        EXPECT_TRUE(seesText(QStringLiteral("已发送短信验证码！")));
        EXPECT_TRUE(seesText(QStringLiteral("59 秒")));
        goBack();
    }
}

TEST_F(CommonCheckCodeTest, AReopenedPageStartsCleanForItsNewNumber) {
    openWith({{"mobile", "13800000001"}});
    ASSERT_TRUE(type(QStringLiteral("请输入验证码"), QStringLiteral("123456")));
    advance(61);
    ASSERT_TRUE(seesText(QStringLiteral("重发短信")));
    ASSERT_TRUE(tap(QStringLiteral("提  交")));
    // A copy of its own, since done would change with another submit.
    const std::shared_ptr<kit::Block> firstVisitsBlockDone = done;
    ASSERT_TRUE(firstVisitsBlockDone);
    goBack();

    // Opened again for a number that is not 11 long: nothing of the last
    // visit shows, and its countdown starts anew.
    openWith({{"mobile", "1380000000"}});
    EXPECT_TRUE(seesText(QStringLiteral("已发送短信验证码！")));
    EXPECT_FALSE(seesText(QStringLiteral("已经向 138 **** 0001 发送了短信验证码！")));
    EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), QString());
    EXPECT_TRUE(seesText(QStringLiteral("59 秒")));
    EXPECT_FALSE(seesText(QStringLiteral("重发短信")));
    screenshot(QStringLiteral("S90000-reopened"));
    // The last visit's completion no longer returns from the page.
    (*firstVisitsBlockDone)({});
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S90000"));
    goBack();

    // Nor does the last visit's block take the next visit's code.
    submitted.clear();
    // With no block passed, only a leftover one could write to submitted, which was emptied just
    // before.
    openWith({{"mobile", "13800000001"}}, false);
    ASSERT_TRUE(tap(QStringLiteral("提  交")));
    EXPECT_TRUE(submitted.isEmpty());
}

TEST_F(CommonCheckCodeTest, ASecondTapOnResendWhileTheFirstIsOnItsWaySendsNothing) {
    openWith({{"mobile", "13800000001"}});
    advance(60);
    // Holds the answer back for 500 ms so that the second tap falls while the first request is
    // open.
    fault(QStringLiteral("/common/checkcode/getcode.json"), QStringLiteral("delay"), {{"delayMs", 500}});
    ASSERT_TRUE(tap(QStringLiteral("重发短信")));
    // The result is ignored: whether the tap finds a button does not matter, only that no second
    // request follows.
    tap(QStringLiteral("重发短信"));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
    // Gives a wrongly sent second request time to show up before the count.
    letTheNetworkRun(300);
    EXPECT_EQ(requests(QStringLiteral("/common/checkcode/getcode.json")).size(), 1);
    EXPECT_EQ(lastToast(), QStringLiteral("重新发送验证码成功"));
    EXPECT_TRUE(seesText(QStringLiteral("60 秒")));
}

TEST_F(CommonCheckCodeTest, WithoutMobileNoCountdownRunsButSubmitWorks) {
    openWith({{"other", 1}});
    // Twice the full 60 seconds, so a countdown started by mistake would have ended and shown the
    // button.
    advance(120);
    EXPECT_FALSE(seesText(QStringLiteral("重发短信")));
    ASSERT_TRUE(tap(QStringLiteral("提  交")));
    // One empty entry means the block ran once with empty text; had it not run, the list would
    // have no entries.
    EXPECT_EQ(submitted, QStringList{QString()});
}

} // namespace
