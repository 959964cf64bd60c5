// Password recovery and reset against the sandbox: both phases of S10029
// with the countdown, the reset's input rules, and replies that must not
// count as success.

#include "AccountScreenTest.h"

#include "kit/ui/Button.h"

namespace {

// The account to recover must already be known to the sandbox, since 13999999999 is answered with
// 该手机号未注册. The masked form 138****0001 is written out again in a check below, so the two have to
// change together.
const QString kMobile = QStringLiteral("13800000001");

// Recovery uses two pages: S10029 takes the number and then the texted code, S10036 the new
// password. A test that needs S10036 calls requestCode and then checkCode, because checkCode types
// into the code field that the first step brings up.
class RecoveryTest : public AccountScreenTest {
protected:
    // One button serves both phases of S10029 and changes its title, so both titles are tried,
    // phase 0 first. The cast skips other views that show the same text. The result is null when
    // neither title is on a button, so call it only while one of them is expected.
    kit::Button* actionButton() const {
        for (const QString& title : {QStringLiteral("获取验证码"), QStringLiteral("提交验证码")})
            for (QWidget* w : kit::test::findViewsByText(title))
                if (auto* b = qobject_cast<kit::Button*>(w)) return b;
        return nullptr;
    }
    // Phase 0 done: the code went to kMobile.
    void requestCode() {
        // The ASSERT macros return from this helper only. After a failure here the calling test
        // goes on to its next line, so the first failure reported is the one to look at.
        open(QStringLiteral("S10029"));
        ASSERT_TRUE(retype(QStringLiteral("手机号码"), kMobile));
        ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
        ASSERT_TRUE(seesText(QStringLiteral("提交验证码")));
    }
    // Phase 1 done: on S10036.
    void checkCode() {
        // The second argument is the code's type. Recovery codes have type 2, the value the first
        // test finds in the request body; the registration tests read theirs with type 1.
        ASSERT_TRUE(retype(QStringLiteral("手机验证码"), smsCode(kMobile, QStringLiteral("2"))));
        ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10036"));
    }
};

TEST_F(RecoveryTest, ForgottenPasswordIsResetInTwoPhases) {
    open(QStringLiteral("S10017"));
    ASSERT_TRUE(tap(QStringLiteral("忘记密码?")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10029"));
    EXPECT_EQ(title(), QStringLiteral("找回密码"));
    ASSERT_TRUE(type(QStringLiteral("手机号码"), kMobile));
    screenshot(QStringLiteral("S10029-number"));
    ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
    // The body is read with toString, which gives "2" for a string and for a number alike, so the
    // type on the wire needs this check of its own. The resend test expects a number on the same
    // path.
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/getcode.json")).value("type").toString(), QStringLiteral("string"));
    EXPECT_EQ(sentBody(QStringLiteral("/common/checkcode/getcode.json")).value("type").toString(), QStringLiteral("2"));

    // The first three and last four digits stay and the middle is masked: 13800000001 becomes
    // 138****0001.
    EXPECT_TRUE(seesText(QStringLiteral("已经向 138****0001 发送了短信验证码")));
    // The tag of the button carries the phase, 0 for the number and 1 for the code. The page is
    // still S10029, so its id would not show the change.
    EXPECT_EQ(actionButton()->tag(), 1);
    EXPECT_EQ(fieldText(QStringLiteral("手机验证码")), QString());
    EXPECT_TRUE(seesText(QStringLiteral("60")));
    advance(1);
    screenshot(QStringLiteral("S10029-code"));
    ASSERT_TRUE(type(QStringLiteral("手机验证码"), smsCode(kMobile, QStringLiteral("2"))));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
    advance(1);

    ASSERT_EQ(topPageId(), QStringLiteral("S10036"));
    EXPECT_EQ(title(), QStringLiteral("重置密码"));
    // The number reaches S10036 as a page parameter; the test types nothing but the two passwords
    // there.
    EXPECT_EQ(topScreen()->parameters().value("mobile").toString(), kMobile);
    // Nine characters, within the 6 to 16 allowed. The comma is accepted, while NewPasswordRules
    // has a hyphen refused, so this value also covers a permitted punctuation mark.
    ASSERT_TRUE(type(QStringLiteral("请输入您的新密码"), QStringLiteral("new,pass9")));
    ASSERT_TRUE(type(QStringLiteral("请输入您的确认密码"), QStringLiteral("new,pass9")));
    screenshot(QStringLiteral("S10036-filled"));
    ASSERT_TRUE(tap(QStringLiteral("完成")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/findpassword.json")));
    advance(1);
    // The message is looked up in the whole history, so it counts even though the page has moved
    // on by now.
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("密码重置成功")));
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
    // This shows only that the plain text is absent from the body. That the right password arrived
    // is shown by the sign-in that follows.
    const QString sent = sentBody(QStringLiteral("/user/account/findpassword.json")).value("password").toString();
    EXPECT_FALSE(sent.contains(QStringLiteral("new,pass9")));

    // The new password signs in.
    EXPECT_TRUE(signIn(kMobile, QStringLiteral("new,pass9")));

    // Coming back, the page starts over in phase 0.
    open(QStringLiteral("S10029"));
    EXPECT_EQ(actionButton()->tag(), 0);
    EXPECT_TRUE(seesText(QStringLiteral("获取验证码")));
    EXPECT_EQ(fieldText(QStringLiteral("手机号码")), QString());
}

// Both halves are needed: the new password working would not prove that the old one was replaced.
// The value abcdef is also the shortest length allowed and has no digit, so letters alone pass the
// page's rules.
TEST_F(RecoveryTest, OldPasswordStopsWorkingAfterAReset) {
    requestCode();
    checkCode();
    ASSERT_TRUE(type(QStringLiteral("请输入您的新密码"), QStringLiteral("abcdef")));
    ASSERT_TRUE(type(QStringLiteral("请输入您的确认密码"), QStringLiteral("abcdef")));
    ASSERT_TRUE(tap(QStringLiteral("完成")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/findpassword.json")));
    EXPECT_FALSE(signIn(kMobile, seededPassword()));
    EXPECT_TRUE(signIn(kMobile, QStringLiteral("abcdef")));
}

TEST_F(RecoveryTest, FirstPhaseOutcomes) {
    // An empty fault leaves the answer to the page or the sandbox itself. Otherwise the map is
    // passed whole to fault, with its "kind" entry also given separately. The last member is the
    // state expected of the button once the message has been shown.
    struct Case {
        const char* what;
        QString mobile;
        QVariantMap fault;
        QString shown;
        bool enabled;
    };
    // The "too often" row has to stay last, because the checks after the loop use the disabled
    // button it leaves behind. The "blanks" and "emoji" rows are both 11 UTF-16 units long (the
    // emoji takes two), so they are refused for their content and not for their length.
    const QList<Case> cases = {
        {"empty", QString(), {}, QStringLiteral("请输入您的手机号码"), true},
        {"ten digits", QStringLiteral("1380000000"), {}, QStringLiteral("手机号码格式不正确"), true},
        {"blanks", QStringLiteral("138 0000 00"), {}, QStringLiteral("手机号码格式不正确"), true},
        {"Chinese", QStringLiteral("一三八零零零零零零零一"), {}, QStringLiteral("手机号码格式不正确"), true},
        {"emoji", QStringLiteral("😀138000000"), {}, QStringLiteral("手机号码格式不正确"), true},
        {"200 digits", QString(200, u'1'), {}, QStringLiteral("手机号码格式不正确"), true},
        {"unknown number", QStringLiteral("13999999999"), {}, QStringLiteral("该手机号未注册"), true},
        {"refused", kMobile, {{"kind", "code"}, {"code", "1"}}, QStringLiteral("手机验证码发送失败"), true},
        {"500", kMobile, {{"kind", "status"}}, QStringLiteral("请求失败"), true},
        {"not JSON", kMobile, {{"kind", "reply"}, {"reply", "x"}}, QStringLiteral("请求失败"), true},
        {"dropped", kMobile, {{"kind", "drop"}}, QStringLiteral("请求失败"), true},
        {"flag 1", kMobile, {{"kind", "flag"}, {"flag", "1"}, {"message", "发送失败"}}, QStringLiteral("发送失败"), true},
        {"too often", kMobile, {{"kind", "flag"}, {"flag", "2"}}, QStringLiteral("您获取验证码过于频繁，请请稍后重发"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault set without "once" stays in force, so the previous row's has to be removed
        // before this one starts.
        clearFaults();
        // Going by way of S10000 makes S10029 appear anew, so a row does not inherit the state of
        // the one before it.
        open(QStringLiteral("S10000"));
        open(QStringLiteral("S10029"));
        if (!c.fault.isEmpty()) fault(QStringLiteral("/common/checkcode/getcode.json"), c.fault.value("kind").toString(), c.fault);
        // Requests add up over the rows. Waiting for one more than this count keeps an earlier
        // row's answer from passing for the new one.
        const int before = requests(QStringLiteral("/common/checkcode/getcode.json")).size();
        ASSERT_TRUE(retype(QStringLiteral("手机号码"), c.mobile));
        ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
        // The expected message decides whether a request is due. A row with a new message from the
        // page's own checks must be added to this condition, or the wait below would expect an
        // answer to a request that was not sent. 该手机号未注册 comes from the back-end and so takes the
        // other branch.
        if (c.shown.startsWith(QStringLiteral("请输入")) || c.shown == QStringLiteral("手机号码格式不正确")) {
            EXPECT_EQ(requests(QStringLiteral("/common/checkcode/getcode.json")).size(), before);
        } else {
            ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), before + 1));
        }
        advance(0.5);
        EXPECT_EQ(lastToast(), c.shown);
        // Still the number phase, with the number kept.
        EXPECT_EQ(actionButton()->tag(), 0);
        EXPECT_EQ(fieldText(QStringLiteral("手机号码")), c.mobile);
        EXPECT_EQ(actionButton()->isEnabled(), c.enabled);
    }
    screenshot(QStringLiteral("S10029-too-often"));
    // A tap on the resting button does nothing; the page shown again wakes it.
    const int before = requests(QStringLiteral("/common/checkcode/getcode.json")).size();
    // The result of the tap is not asserted, as the button is disabled; the unchanged request
    // count is what matters.
    tap(QStringLiteral("获取验证码"));
    EXPECT_EQ(requests(QStringLiteral("/common/checkcode/getcode.json")).size(), before);
    open(QStringLiteral("S10000"));
    open(QStringLiteral("S10029"));
    EXPECT_TRUE(actionButton()->isEnabled());
}

// The code is requested once and every row then works on the same page. That holds because a
// failed check leaves S10029 in its code phase with the typed code kept, which the loop verifies
// each time.
TEST_F(RecoveryTest, SecondPhaseOutcomes) {
    requestCode();
    struct Case {
        const char* what;
        QString code;
        QVariantMap fault;
        QString shown;
    };
    // This page refuses only an empty code itself: the single digit "1" is sent and turned down by
    // the back-end, unlike on the registration page, which insists on six digits. A refusal
    // without a message gets the page's own text, while the message sent with flag 3 is shown as
    // it came.
    const QList<Case> cases = {
        {"empty", QString(), {}, QStringLiteral("请输入您的验证码")},
        {"wrong code", QStringLiteral("000000"), {}, QStringLiteral("验证码错误,请重新获取")},
        {"short code reaches the check", QStringLiteral("1"), {}, QStringLiteral("验证码错误,请重新获取")},
        {"refused without message", QStringLiteral("123456"), {{"kind", "code"}, {"code", "1"}}, QStringLiteral("验证码错误,请重新获取")},
        {"flag 3 with message", QStringLiteral("123456"), {{"kind", "flag"}, {"flag", "3"}, {"message", "请稍后再试"}}, QStringLiteral("请稍后再试")},
        {"500", QStringLiteral("123456"), {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", QStringLiteral("123456"), {{"kind", "reply"}, {"reply", QVariantList{}}}, QStringLiteral("请求失败")},
        {"dropped", QStringLiteral("123456"), {{"kind", "drop"}}, QStringLiteral("请求失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        if (!c.fault.isEmpty()) fault(QStringLiteral("/common/checkcode/verify.json"), c.fault.value("kind").toString(), c.fault);
        const int before = requests(QStringLiteral("/common/checkcode/verify.json")).size();
        ASSERT_TRUE(retype(QStringLiteral("手机验证码"), c.code));
        ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
        // The empty row sends nothing, so there is no answer to wait for.
        if (!c.code.isEmpty()) { ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json"), before + 1)); }
        advance(0.5);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topPageId(), QStringLiteral("S10029"));
        EXPECT_EQ(fieldText(QStringLiteral("手机验证码")), c.code);
    }
    // The code field takes six characters at most in this phase.
    ASSERT_TRUE(retype(QStringLiteral("手机验证码"), QStringLiteral("12345678")));
    EXPECT_EQ(fieldText(QStringLiteral("手机验证码")), QStringLiteral("123456"));
}

TEST_F(RecoveryTest, ResendAfterTheCountdown) {
    requestCode();
    // This moves the app's time only. The countdown ends, but the sandbox keeps its own clock and
    // still finds the second request too early.
    advance(61);
    ASSERT_TRUE(seesText(QStringLiteral("重新发送验证码")));
    // Too soon for the back-end: its message.
    ASSERT_TRUE(tap(QStringLiteral("重新发送验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), 2));
    EXPECT_EQ(lastToast(), QStringLiteral("验证码发送过于频繁，请稍后再试"));
    advance(61);
    // Both clocks have to move before the third request: the app's to bring the resend button
    // back, the sandbox's to get past its limit between two codes.
    advanceSandboxClock(61);
    // Something has to be in the field first, or finding it empty after the resend would prove
    // nothing.
    ASSERT_TRUE(retype(QStringLiteral("手机验证码"), QStringLiteral("12")));
    ASSERT_TRUE(tap(QStringLiteral("重新发送验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), 3));
    EXPECT_EQ(lastToast(), QStringLiteral("发送验证码成功"));
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/getcode.json")).value("type").toString(), QStringLiteral("number"));
    EXPECT_EQ(fieldText(QStringLiteral("手机验证码")), QString());
    // The new code opens the reset page.
    checkCode();
}

// The rows follow the order of the page's checks: the new password's presence, length and
// characters, then the confirmation's presence and length, and last whether the two agree. A row
// reaches its message only by passing the checks before it.
TEST_F(RecoveryTest, NewPasswordRules) {
    requestCode();
    checkCode();
    struct Case {
        QString password, confirmation, shown;
    };
    // Lengths are tried just outside the range, 5 and 17 characters. Six blanks have a valid
    // length and fail on their characters. The confirmation "abc 1234" contains a blank yet is
    // reported as different, so its characters are not checked separately.
    const QList<Case> cases = {
        {QString(), QString(), QStringLiteral("请输入您的‘新密码’")},
        {QStringLiteral("abc12"), QString(), QStringLiteral("您输入的‘新密码’长度不合法,请核查")},
        {QStringLiteral("abcdefghij1234567"), QString(), QStringLiteral("您输入的‘新密码’长度不合法,请核查")},
        {QString(200, u'a'), QString(), QStringLiteral("您输入的‘新密码’长度不合法,请核查")},
        {QStringLiteral("abc 123"), QString(), QStringLiteral("请输入6-16位数字及字符组成的密码")},
        {QStringLiteral("abc-123"), QString(), QStringLiteral("请输入6-16位数字及字符组成的密码")},
        {QStringLiteral("密码密码密码"), QString(), QStringLiteral("请输入6-16位数字及字符组成的密码")},
        {QStringLiteral("abc😀123"), QString(), QStringLiteral("请输入6-16位数字及字符组成的密码")},
        {QStringLiteral("      "), QString(), QStringLiteral("请输入6-16位数字及字符组成的密码")},
        {QStringLiteral("abc123"), QString(), QStringLiteral("请输入您的‘确认密码’")},
        {QStringLiteral("abc123"), QStringLiteral("abc"), QStringLiteral("您输入的‘确认密码’长度不合法,请核查")},
        {QStringLiteral("abc123"), QStringLiteral("abc 1234"), QStringLiteral("您输入的‘新密码’与‘确认密码’内容不一致,请核查")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " / " + c.password.toStdString());
        ASSERT_TRUE(retype(QStringLiteral("请输入您的新密码"), c.password));
        ASSERT_TRUE(retype(QStringLiteral("请输入您的确认密码"), c.confirmation));
        ASSERT_TRUE(tap(QStringLiteral("完成")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    // Each row is refused by the page itself, so no reset may have been sent during the whole
    // test.
    EXPECT_TRUE(requests(QStringLiteral("/user/account/findpassword.json")).isEmpty());
}

TEST_F(RecoveryTest, ResetFailuresKeepThePage) {
    requestCode();
    checkCode();
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    // The last two rows carry the session codes -2 and -6, which may take the user away from
    // S10036; the loop treats them differently for that reason.
    const QList<Case> cases = {
        {"refused", {{"kind", "flag"}, {"flag", "1"}, {"message", "验证码错误或已失效"}}, QStringLiteral("验证码错误或已失效")},
        {"500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", {{"kind", "reply"}, {"reply", 1}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"not signed in", {{"kind", "code"}, {"code", "-2"}, {"message", "请先登录"}}, QStringLiteral("请先登录")},
        {"elsewhere", {{"kind", "code"}, {"code", "-6"}, {"message", "您的账号已在其他设备登录"}}, QStringLiteral("您的账号已在其他设备登录")},
    };
    // Both passwords pass the page's rules in each row, so each row sends exactly one request and
    // the running total is what to wait for.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(QStringLiteral("/user/account/findpassword.json"), c.fault.value("kind").toString(), c.fault);
        // Needed after a session code has led away from the page. The checkCode given here need
        // not be a real one, since the armed fault decides the answer.
        if (topPageId() != QStringLiteral("S10036")) open(QStringLiteral("S10036"), {{"mobile", kMobile}, {"checkCode", "1"}});
        ASSERT_TRUE(retype(QStringLiteral("请输入您的新密码"), QStringLiteral("abc123")));
        ASSERT_TRUE(retype(QStringLiteral("请输入您的确认密码"), QStringLiteral("abc123")));
        ASSERT_TRUE(tap(QStringLiteral("完成")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/findpassword.json"), ++sent));
        advance(0.5);
        EXPECT_EQ(lastToast(), c.shown);
        // The history is not cleared between rows, so this also covers the rows already done.
        EXPECT_FALSE(progressHistory().contains(QStringLiteral("密码重置成功")));
        if (QString(c.what) != QLatin1String("not signed in") && QString(c.what) != QLatin1String("elsewhere")) {
            EXPECT_EQ(topPageId(), QStringLiteral("S10036"));
            EXPECT_EQ(fieldText(QStringLiteral("请输入您的新密码")), QStringLiteral("abc123"));
        }
        // Gives a change of page time to finish before the next row reads topPageId.
        advance(2);
    }
}

} // namespace
