// Registration over its three pages against the sandbox: the whole road to
// the real-name page, the checks of each field, the countdown, and the
// replies that must not count as success.

#include "AccountScreenTest.h"

#include <QRegularExpression>

#include "session/UserCenter.h"

#include <QtGlobal>

namespace {

// The sandbox must not know this number when a test starts. The first test registers it, so
// accounts must not carry over from one test to the next.
const QString kUnregisteredMobile = QStringLiteral("13912345678");

// Registration runs over S10018 for the number, S10019 for the texted code and S10020 for the
// password. The helpers each cover one step and must run in that order, since checkCode starts
// from the page on which requestCode ends. A test that needs the password page calls both.
class RegistrationTest : public AccountScreenTest {
protected:
    // S10018 with the number typed and sent; on S10019 afterwards.
    void requestCode(const QString& mobile = kUnregisteredMobile) {
        open(QStringLiteral("S10018"));
        ASSERT_TRUE(retype(QStringLiteral("手机号码"), mobile));
        ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
        advance(1);
        // A failed ASSERT leaves only this helper, not the test that called it, so the steps after
        // it may report failures that merely follow from this one.
        ASSERT_EQ(topPageId(), QStringLiteral("S10019"));
    }
    // S10019 with the texted code checked; on S10020 afterwards.
    void checkCode(const QString& mobile = kUnregisteredMobile) {
        // Registration codes have type 1. The number must be the one given to requestCode, as the
        // code is looked up by number and type.
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), smsCode(mobile, QStringLiteral("1"))));
        ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10020"));
    }
};

TEST_F(RegistrationTest, NewAccountIsRegisteredSignedInAndOffered_RealName) {
    // Whatever the app writes to its log during the road must hold no
    // password, code or token.
    static QStringList logged;
    // The handler is a lambda without captures, as qInstallMessageHandler takes a plain function
    // pointer, so it can reach only a static list. Being static, the list outlives the test and
    // has to be emptied in case the test is run again in the same process.
    logged.clear();
    // While this handler is installed, messages go into the list and are not passed on to the
    // previous one.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        logged << m;
    });

    open(QStringLiteral("S10017"));
    ASSERT_TRUE(tap(QStringLiteral("注册")));
    advance(1);
    ASSERT_EQ(topPageId(), QStringLiteral("S10018"));
    EXPECT_EQ(title(), QStringLiteral("注册"));
    ASSERT_TRUE(type(QStringLiteral("手机号码"), kUnregisteredMobile));
    screenshot(QStringLiteral("S10018-number"));
    ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
    advance(1);
    const QVariantMap codeRequest = sentBody(QStringLiteral("/common/checkcode/getcode.json"));
    EXPECT_EQ(codeRequest.value(QStringLiteral("mobile")).toString(), kUnregisteredMobile);
    // The first request sends its type as a string, whereas the check of the code and the resend
    // send a number. The three are pinned separately because the values look the same once turned
    // into text.
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/getcode.json")).value(QStringLiteral("type")).toString(),
              QStringLiteral("string"));

    ASSERT_EQ(topPageId(), QStringLiteral("S10019"));
    EXPECT_TRUE(seesText(QStringLiteral("已经向139****5678发送了短信验证码")));
    // A second after it opened the countdown reads 59.
    EXPECT_TRUE(seesText(QStringLiteral("59")));
    EXPECT_TRUE(seesText(QStringLiteral(" 秒重新发送")));
    screenshot(QStringLiteral("S10019-countdown"));
    const QString code = smsCode(kUnregisteredMobile, QStringLiteral("1"));
    // S10019 accepts six digits only, so a code of another length would fail on the page and not
    // at the back-end.
    ASSERT_EQ(code.size(), 6);
    ASSERT_TRUE(type(QStringLiteral("请输入验证码"), code));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
    advance(1);
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/verify.json")).value(QStringLiteral("type")).toString(),
              QStringLiteral("number"));

    ASSERT_EQ(topPageId(), QStringLiteral("S10020"));
    const QVariantMap params = topScreen()->parameters();
    EXPECT_EQ(params.value(QStringLiteral("mobile")).toString(), kUnregisteredMobile);
    EXPECT_EQ(params.value(QStringLiteral("zhuce")).toString(), QStringLiteral("zhuce"));
    // The checked code travels on to S10020, because the registration request has to carry it once
    // more as checkCode.
    EXPECT_EQ(params.value(QStringLiteral("verifyCode")).toString(), code);
    ASSERT_TRUE(type(QStringLiteral("6～16个字符"), QStringLiteral("abc123")));
    screenshot(QStringLiteral("S10020-password"));
    ASSERT_TRUE(tap(QStringLiteral("设置密码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/register.json")));
    // The test types no sign-in: the app signs in by itself after a successful registration. The
    // page that follows can be checked only when that second answer is in as well.
    ASSERT_TRUE(waitForSignIn());
    advance(1);

    // The sandbox took the registration only with the password RSA-encrypted
    // with the back-end key and the checked code, and the sign-in only with
    // the digest of "abc123" it then kept; its log hides all three.
    EXPECT_EQ(sentBody(QStringLiteral("/user/account/register.json")).value("password").toString(), QStringLiteral("***"));
    EXPECT_EQ(sentBody(QStringLiteral("/user/account/register.json")).value("checkCode").toString(), QStringLiteral("***"));
    EXPECT_EQ(sentBody(QStringLiteral("/user/account/login.json")).value("password").toString(), QStringLiteral("***"));
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    const QString token = session::UserCenter::shareCenter().authToken();
    // An empty string is contained in every string, so with an empty token the search through the
    // log at the end would fail on each line.
    ASSERT_FALSE(token.isEmpty());

    ASSERT_EQ(topPageId(), QStringLiteral("S30018"));
    // The parameter names the page to go to when the real-name form is left. The tap on 以后再填 below
    // confirms that it leads there.
    EXPECT_EQ(topScreen()->parameters().value(QStringLiteral("nextPageId")).toString(), QStringLiteral("S10000"));
    EXPECT_TRUE(seesText(kUnregisteredMobile));
    EXPECT_TRUE(seesText(QStringLiteral("以后再填")));
    screenshot(QStringLiteral("S30018-after-registration"));
    ASSERT_TRUE(tap(QStringLiteral("以后再填")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));

    // The same number cannot register again; the new password signs in.
    session::UserCenter::shareCenter().logout(nullptr);
    EXPECT_TRUE(signIn(kUnregisteredMobile, QStringLiteral("abc123")));
    open(QStringLiteral("S10018"));
    ASSERT_TRUE(retype(QStringLiteral("手机号码"), kUnregisteredMobile));
    ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
    // This is the second code request of the test, so one answer is already counted. It is
    // refused, and the page must stay on S10018.
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), 2));
    EXPECT_EQ(lastToast(), QStringLiteral("该手机号已注册"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10018"));

    // The previous handler is put back before the lines are searched, so the list no longer grows
    // while the loop walks through it.
    qInstallMessageHandler(previous);
    static const QRegularExpression rsaBase64(QStringLiteral("[A-Za-z0-9+/]{170}=="));
    for (const QString& line : logged) {
        EXPECT_FALSE(line.contains(code)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("abc123"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("E99A18C428CB38D5F260853678922E03"))) << line.toStdString();
        // The RSA-encrypted password: 128 bytes, 172 characters of base64.
        EXPECT_FALSE(rsaBase64.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    }
}

// All refused rows share one opened page, which works because a refusal leaves S10018 in place. An
// empty field has a message of its own; anything else that is not eleven digits gets the message
// about the format.
TEST_F(RegistrationTest, MobileNumberChecks) {
    struct Case {
        QString typed, shown;
    };
    // Ten and twelve digits lie on either side of the valid length. The row of Chinese numerals is
    // eleven characters long, so it is refused for not being digits. Blanks and hyphens are not
    // stripped: the rows with them are refused too.
    const QList<Case> cases = {
        {QString(), QStringLiteral("请输入手机号码")},
        {QStringLiteral("1391234567"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("139123456789"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("139 1234 567"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("139-1234-567"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("一三九一二三四五六七八"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("1391234567😀"), QStringLiteral("手机号码格式不正确")},
        {QStringLiteral("           "), QStringLiteral("手机号码格式不正确")},
        {QString(200, u'1'), QStringLiteral("手机号码格式不正确")},
    };
    open(QStringLiteral("S10018"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(retype(QStringLiteral("手机号码"), c.typed));
        ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topPageId(), QStringLiteral("S10018"));
    }
    // Has to stand before the valid number below, which sends the first request of this test.
    EXPECT_TRUE(requests(QStringLiteral("/common/checkcode/getcode.json")).isEmpty());
    // Any eleven digits will do, whatever they begin with.
    ASSERT_TRUE(retype(QStringLiteral("手机号码"), QStringLiteral("00000000000")));
    ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10019"));
}

// S10019 is opened directly with the number as a parameter, which allows numbers that S10018 would
// refuse. Of 13912345678 the first three and last four digits stay; 1391234 has just those seven,
// with nothing between them to mask, and is shown whole. An empty number leaves the sentence
// without one.
TEST_F(RegistrationTest, TipMasksOnlyANumberLongEnough) {
    struct Case {
        QString mobile, tip;
    };
    const QList<Case> cases = {
        {QStringLiteral("13912345678"), QStringLiteral("已经向139****5678发送了短信验证码")},
        {QStringLiteral("1391234"), QStringLiteral("已经向1391234发送了短信验证码")},
        {QString(), QStringLiteral("已经向发送了短信验证码")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile.toStdString());
        // Another page is opened in between, so that S10019 is built with the new parameter for
        // each row.
        open(QStringLiteral("S10018"));
        open(QStringLiteral("S10019"), {{"mobile", c.mobile}});
        // On a failure the texts on screen are added to the report, which shows what the tip said
        // instead.
        EXPECT_TRUE(seesText(c.tip)) << textsOnScreen().join("|").toStdString();
    }
}

TEST_F(RegistrationTest, CodeChecks) {
    requestCode();
    // The second member is what the field holds after typing, which differs from the first only
    // where the limit of six cuts the text: 200 sevens leave 777777.
    struct Case {
        QString typed, kept;
    };
    // The field takes six characters at most; anything but six digits is refused.
    const QList<Case> cases = {
        {QString(), QString()},
        {QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral("12a456"), QStringLiteral("12a456")},
        {QStringLiteral("一二三四五六"), QStringLiteral("一二三四五六")},
        {QStringLiteral("1234 6"), QStringLiteral("1234 6")},
        {QStringLiteral("😀1234"), QStringLiteral("😀1234")},
        {QString(200, u'7'), QStringLiteral("777777")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), c.typed));
        EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), c.kept);
        // Skips a row whose remaining text is a valid code, as tapping would send it. 777777 has
        // six characters and a value above zero, so it is skipped. 12a456 also has six, but toInt
        // gives 0 for text that is not a number, so it goes on to the tap and the refusal.
        if (c.kept.size() == 6 && c.kept.toInt() > 0) continue;
        ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
        EXPECT_EQ(lastToast(), QStringLiteral("请输入6位数字组成的验证码"));
    }
    // Checked before the next step, which is the first to get past the page's own check.
    EXPECT_TRUE(requests(QStringLiteral("/common/checkcode/verify.json")).isEmpty());

    // A wrong code, and an expired one, are refused by the back-end.
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), QStringLiteral("000000")));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
    EXPECT_EQ(lastToast(), QStringLiteral("验证码错误或已失效"));
    // Ages the code on the sandbox's clock alone. The code typed next is the right one, so its age
    // is the only reason left for refusing it; the message is the same as for a wrong code.
    advanceSandboxClock(601);
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), smsCode(kUnregisteredMobile, QStringLiteral("1"))));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json"), 2));
    EXPECT_EQ(lastToast(), QStringLiteral("验证码错误或已失效"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10019"));
}

TEST_F(RegistrationTest, CountdownOffersResendAndComingBackRestartsIt) {
    requestCode();
    // Kept for comparison later: going back must return to this very page object and not to a new
    // one.
    auto* page = topScreen();
    // One second passed in requestCode, so this makes sixty and the countdown reads 0. The resend
    // text appears only with the second after that.
    advance(59);
    EXPECT_TRUE(seesText(QStringLiteral("0")));
    EXPECT_FALSE(seesText(QStringLiteral("重新发送验证码")));
    advance(1);
    EXPECT_TRUE(seesText(QStringLiteral("重新发送验证码")));
    screenshot(QStringLiteral("S10019-resend"));

    // The back-end's own 60 s have passed too; the resend sends type 1 as a number.
    advanceSandboxClock(61);
    ASSERT_TRUE(tap(QStringLiteral("重新发送验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), 2));
    EXPECT_EQ(lastToast(), QStringLiteral("重发短信成功"));
    EXPECT_EQ(sentTypes(QStringLiteral("/common/checkcode/getcode.json")).value(QStringLiteral("type")).toString(),
              QStringLiteral("number"));
    // No time has been advanced since the resend, so the countdown stands at its full value again.
    EXPECT_TRUE(seesText(QStringLiteral("60")));

    // Too soon for the back-end: its message, after 0.3 s.
    advance(61);
    ASSERT_TRUE(tap(QStringLiteral("重新发送验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), 3));
    advance(0.5);
    EXPECT_EQ(lastToast(), QStringLiteral("验证码发送过于频繁，请稍后再试"));

    // Back from S10020: the countdown starts again, no code is sent.
    checkCode();
    goBack();
    ASSERT_EQ(topScreen(), page);
    EXPECT_TRUE(seesText(QStringLiteral("59")));
    EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), QString());
    // Three is the first request, the accepted resend and the refused one. Coming back must not
    // add a fourth.
    EXPECT_EQ(requests(QStringLiteral("/common/checkcode/getcode.json")).size(), 3);
}

TEST_F(RegistrationTest, PasswordChecks) {
    struct Case {
        QString typed;
        QString shown;   // empty: accepted and sent
    };
    // This page checks presence and length only. The values lie outside the range at 5, 17 and 200
    // characters, and the two emoji make four UTF-16 units, which is too short by that count as
    // well.
    const QList<Case> cases = {
        {QString(), QStringLiteral("密码不能为空")},
        {QStringLiteral("12345"), QStringLiteral("请输入您的密码长度不合法,请核查")},
        {QStringLiteral("12345678901234567"), QStringLiteral("请输入您的密码长度不合法,请核查")},
        {QString(200, u'a'), QStringLiteral("请输入您的密码长度不合法,请核查")},
        {QStringLiteral("😀😀"), QStringLiteral("请输入您的密码长度不合法,请核查")},
    };
    requestCode();
    checkCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(retype(QStringLiteral("6～16个字符"), c.typed));
        ASSERT_TRUE(tap(QStringLiteral("设置密码")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    // Must come before the accepted password below, which sends the first registration of the
    // test.
    EXPECT_TRUE(requests(QStringLiteral("/user/account/register.json")).isEmpty());
    // Six Chinese characters are a password of the right length here.
    ASSERT_TRUE(retype(QStringLiteral("6～16个字符"), QStringLiteral("六个汉字密码")));
    ASSERT_TRUE(tap(QStringLiteral("设置密码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/register.json")));
    ASSERT_TRUE(waitForSignIn());
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30018"));
}

// Each row replaces the back-end's answer to the registration with something other than a success.
// The page must show the matching message, and the automatic sign-in must not start. The first
// row's message comes from the reply, the second's from the page because the reply has none.
TEST_F(RegistrationTest, RegistrationNeedsARealSuccess) {
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        {"refused with message", {{"kind", "flag"}, {"flag", "1"}, {"message", "该手机号已注册"}}, QStringLiteral("该手机号已注册")},
        {"refused by code", {{"kind", "code"}, {"code", "1"}}, QStringLiteral("注册失败")},
        {"not JSON", {{"kind", "reply"}, {"reply", "ok"}}, QStringLiteral("请求失败")},
        {"status 500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"not signed in", {{"kind", "code"}, {"code", "-2"}, {"message", "请先登录"}}, QStringLiteral("请先登录")},
        {"elsewhere", {{"kind", "code"}, {"code", "-6"}, {"message", "您的账号已在其他设备登录"}},
         QStringLiteral("您的账号已在其他设备登录")},
    };
    requestCode();
    checkCode();
    // Saved while the page is open, because a session code leads away from it. Opening S10020
    // again needs the same number and checked code.
    const QVariantMap params = topScreen()->parameters();
    // Every row sends one registration, so the total to wait for grows by one each time.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fault(QStringLiteral("/user/account/register.json"), c.fault.value("kind").toString(), c.fault);
        if (topPageId() != QStringLiteral("S10020")) open(QStringLiteral("S10020"), params);
        ASSERT_TRUE(retype(QStringLiteral("6～16个字符"), QStringLiteral("abc123")));
        ASSERT_TRUE(tap(QStringLiteral("设置密码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/register.json"), ++sent));
        advance(1);
        EXPECT_EQ(lastToast(), c.shown);
        // The session codes take the user to the sign-in page themselves.
        if (c.fault.value("code").toInt() >= -1) {
            EXPECT_EQ(topPageId(), QStringLiteral("S10020"));
            EXPECT_EQ(fieldText(QStringLiteral("6～16个字符")), QStringLiteral("abc123"));
        }
        clearFaults();
    }
    // No sign-in followed any of them.
    EXPECT_TRUE(requests(QStringLiteral("/user/account/login.json")).isEmpty());
}

// The registration itself succeeds here and only the sign-in after it is refused. The user has an
// account but no session, so the sign-in page must be on top and not the real-name page.
TEST_F(RegistrationTest, RefusedAutomaticSignInOpensOnlyTheSignInPage) {
    requestCode();
    checkCode();
    fault(QStringLiteral("/user/account/login.json"), QStringLiteral("flag"), {{"flag", "1"}, {"message", "账号已冻结"}});
    ASSERT_TRUE(retype(QStringLiteral("6～16个字符"), QStringLiteral("abc123")));
    ASSERT_TRUE(tap(QStringLiteral("设置密码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/register.json")));
    // The refusal is waited for like a success: registration and sign-in are two requests, and the
    // message belongs to the second.
    ASSERT_TRUE(waitForSignIn());
    advance(2);
    EXPECT_EQ(lastToast(), QStringLiteral("账号已冻结"));
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
}

// The first table covers the code request on S10018, the second the check of the code on S10019.
// In both, a failure must show its message and leave the page and the typed text as they were,
// except for the session codes.
TEST_F(RegistrationTest, CodeRequestAndCheckFailures) {
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    // The row with code -2 must stay last: it may lead away from S10018, and the loop does not
    // open the page again. The plain refusal brings no message, so the page supplies its own.
    const QList<Case> getCode = {
        {"refused", {{"kind", "code"}, {"code", "1"}}, QStringLiteral("获取验证码失败")},
        {"not JSON", {{"kind", "reply"}, {"reply", QVariant::fromValue(nullptr)}}, QStringLiteral("请求失败")},
        {"status 500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"not signed in", {{"kind", "code"}, {"code", "-2"}, {"message", "请先登录"}}, QStringLiteral("请先登录")},
    };
    // Opened once for all rows, so each of them also shows that the page can be used again after
    // the failure before it.
    open(QStringLiteral("S10018"));
    int sent = 0;
    for (const Case& c : getCode) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(QStringLiteral("/common/checkcode/getcode.json"), c.fault.value("kind").toString(), c.fault);
        ASSERT_TRUE(retype(QStringLiteral("手机号码"), kUnregisteredMobile));
        ASSERT_TRUE(tap(QStringLiteral("获取验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/getcode.json"), ++sent));
        advance(1);
        EXPECT_EQ(lastToast(), c.shown);
        if (c.fault.value("code").toInt() >= -1) {
            EXPECT_EQ(topPageId(), QStringLiteral("S10018"));
            EXPECT_EQ(fieldText(QStringLiteral("手机号码")), kUnregisteredMobile);
        }
    }
    // The last fault is still armed and would spoil the real request that requestCode makes next.
    clearFaults();
    requestCode();
    // The row with code -6 comes last for the same reason as above, since S10019 is not opened
    // again inside the loop.
    const QList<Case> check = {
        {"refused", {{"kind", "code"}, {"code", "1"}}, QStringLiteral("验证码错误")},
        {"not JSON", {{"kind", "reply"}, {"reply", 0}}, QStringLiteral("请求失败")},
        {"status 500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"elsewhere", {{"kind", "code"}, {"code", "-6"}, {"message", "您的账号已在其他设备登录"}},
         QStringLiteral("您的账号已在其他设备登录")},
    };
    // Requests are counted by path, and nothing has been sent to this one so far, so the count
    // starts afresh.
    sent = 0;
    for (const Case& c : check) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(QStringLiteral("/common/checkcode/verify.json"), c.fault.value("kind").toString(), c.fault);
        // Any six digits will do, since they only have to pass the page's check; the answer comes
        // from the armed fault.
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), QStringLiteral("123456")));
        ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
        ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json"), ++sent));
        advance(1);
        EXPECT_EQ(lastToast(), c.shown);
        if (c.fault.value("code").toInt() >= -1) {
            EXPECT_EQ(topPageId(), QStringLiteral("S10019"));
            EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), QStringLiteral("123456"));
        }
    }
}

// Both submit buttons, for the code and for the password, must ignore a second tap while their
// request is under way.
TEST_F(RegistrationTest, TwoQuickTapsOnASubmitButtonSendOneRequest) {
    requestCode();
    // The delay keeps the first request unanswered during the second tap. Without it the answer
    // might already have changed the page. With "once" only a single request is held back.
    fault(QStringLiteral("/common/checkcode/verify.json"), QStringLiteral("delay"), {{"delayMs", 400}, {"once", true}});
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), smsCode(kUnregisteredMobile, QStringLiteral("1"))));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/common/checkcode/verify.json")));
    advance(1);
    // Counted after the answer and a further second, so that a second request would have had time
    // to show up.
    EXPECT_EQ(requests(QStringLiteral("/common/checkcode/verify.json")).size(), 1);
    // The one check went through: nothing said the code was wrong.
    EXPECT_EQ(topPageId(), QStringLiteral("S10020"));
    EXPECT_FALSE(progressHistory().contains(QStringLiteral("验证码错误")));

    fault(QStringLiteral("/user/account/register.json"), QStringLiteral("delay"), {{"delayMs", 400}, {"once", true}});
    ASSERT_TRUE(retype(QStringLiteral("6～16个字符"), QStringLiteral("abc123")));
    ASSERT_TRUE(tap(QStringLiteral("设置密码")));
    ASSERT_TRUE(tap(QStringLiteral("设置密码")));
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/user/account/register.json")));
    ASSERT_TRUE(waitForSignIn());
    // Read only after the sign-in has followed, so the count covers the whole course of the
    // registration.
    EXPECT_EQ(requests(QStringLiteral("/user/account/register.json")).size(), 1);
}

TEST_F(RegistrationTest, LeavingDuringTheCheckShowsNothing) {
    requestCode();
    // The answer is held back for 600 ms so that it arrives only after goBack has left the page.
    fault(QStringLiteral("/common/checkcode/verify.json"), QStringLiteral("delay"), {{"delayMs", 600}, {"once", true}});
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), QStringLiteral("123456")));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    goBack();
    // The condition is never true, so the wait runs its full 900 ms, 300 more than the delay. The
    // late answer therefore arrives before the checks below, which could otherwise pass simply
    // because it was still on its way.
    kit::test::waitUntil([] { return false; }, 900);
    advance(1);
    EXPECT_FALSE(progressHistory().contains(QStringLiteral("验证码错误")));
    EXPECT_EQ(topPageId(), QStringLiteral("S10018"));
}

} // namespace
