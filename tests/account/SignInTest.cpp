// The sign-in page against the sandbox: good and bad accounts, the checks
// before any request, what leaves the device, and replies that must not
// count as a session.

#include "AccountScreenTest.h"

#include "session/UserCenter.h"


namespace {

// Drives the sign-in page through its visible texts and judges each outcome by the session, the
// top page, the toasts and the requests the sandbox received. A typical test opens S10017, fills
// both fields, taps 登录, waits for the answer and advances the clock before checking. Session state
// lives in the shared UserCenter, not in the page, so a test that signs in twice has to clear it
// in between. Faults set for the login path replace the sandbox's own answer until they are
// cleared or used up.
class SignInTest : public AccountScreenTest {
protected:
    // Each field is found by its placeholder text. ASSERT_TRUE returns from this helper alone: a
    // failed retype is recorded, but the calling test goes on to its next line.
    void fill(const QString& loginId, const QString& password) {
        ASSERT_TRUE(retype(QStringLiteral("请输入账号"), loginId));
        ASSERT_TRUE(retype(QStringLiteral("请输入密码"), password));
    }
    bool signedIn() { return session::UserCenter::shareCenter().isLogined(); }
};

TEST_F(SignInTest, GoodAccountReturnsWhereTheSignInWasAskedFor) {
    // S10034 is opened first so that the sign-in page has a page beneath it to return to.
    open(QStringLiteral("S10034"));
    open(QStringLiteral("S10017"));
    EXPECT_EQ(title(), QStringLiteral("登录"));
    EXPECT_TRUE(seesText(QStringLiteral("忘记密码?")));
    EXPECT_TRUE(seesText(QStringLiteral("小提示：岚栖网用户可使用岚栖网账号登录")));
    screenshot(QStringLiteral("S10017-empty"));
    fill(seededAccount(), seededPassword());
    ASSERT_TRUE(tap(QStringLiteral("登录")));
    // Read before waiting for the answer, while the request is still on its way.
    EXPECT_EQ(progressText(), QStringLiteral("正在登录..."));
    ASSERT_TRUE(waitForSignIn());
    advance(1);

    EXPECT_TRUE(signedIn());
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
    // The sandbox accepts only the upper-case MD5 of "123456" it keeps; the
    // log shows the account but hides the password.
    const QVariantMap body = sentBody(QStringLiteral("/user/account/login.json"));
    EXPECT_EQ(body.value(QStringLiteral("loginId")).toString(), seededAccount());
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral("***"));

    // The fields were emptied for the next time.
    open(QStringLiteral("S10017"));
    EXPECT_EQ(fieldText(QStringLiteral("请输入账号")), QString());
    EXPECT_EQ(fieldText(QStringLiteral("请输入密码")), QString());
}

// All cases run on one visit to the page, so each also shows that the failure before it left the
// page usable.
TEST_F(SignInTest, RefusedOrBrokenRepliesKeepThePageAndItsFields) {
    struct Case {
        const char* what;
        QVariantMap fault;   // empty: the sandbox's own answer
        QString password;
        QString shown;
    };
    // The expected texts fall into three groups: a message in the reply is shown as it stands, a
    // well-formed refusal without one gives 登录失败, and a reply that cannot be used as an object, or
    // never arrives, gives 请求失败.
    const QList<Case> cases = {
        {"wrong password", {}, QStringLiteral("654321"), QStringLiteral("账号或密码错误")},
        // A success without a token is not a session.
        {"no token", {{"kind", "reply"}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}}, seededPassword(),
         QStringLiteral("登录失败")},
        {"refused without message", {{"kind", "code"}, {"code", "1"}}, seededPassword(), QStringLiteral("登录失败")},
        {"flag without message", {{"kind", "flag"}, {"flag", "1"}}, seededPassword(), QStringLiteral("登录失败")},
        {"not JSON", {{"kind", "reply"}, {"reply", "<html>"}}, seededPassword(), QStringLiteral("请求失败")},
        {"array", {{"kind", "reply"}, {"reply", QVariantList{1, 2}}}, seededPassword(), QStringLiteral("请求失败")},
        {"status 500", {{"kind", "status"}, {"status", 500}}, seededPassword(), QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, seededPassword(), QStringLiteral("请求失败")},
        {"unparsable", {{"kind", "unparsable"}}, seededPassword(), QStringLiteral("请求失败")},
        {"not signed in", {{"kind", "code"}, {"code", "-2"}, {"message", "请先登录"}}, seededPassword(),
         QStringLiteral("请先登录")},
        {"elsewhere", {{"kind", "code"}, {"code", "-6"}, {"message", "您的账号已在其他设备登录"}}, seededPassword(),
         QStringLiteral("您的账号已在其他设备登录")},
    };
    open(QStringLiteral("S10017"));
    // A running total, because earlier requests stay counted: the first case waits for 1, the
    // eleventh for 11.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These faults are set without "once", so the last case's fault must go before the next is
        // set.
        clearFaults();
        if (!c.fault.isEmpty()) fault(QStringLiteral("/user/account/login.json"), c.fault.value("kind").toString(), c.fault);
        // Both fields are typed again because the password changes between cases, from 654321 to
        // the seeded one after the first.
        fill(seededAccount(), c.password);
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitForSignIn(++sent));
        advance(1);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_FALSE(signedIn());
        EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
        EXPECT_EQ(fieldText(QStringLiteral("请输入账号")), seededAccount());
        // Signed in elsewhere, the app goes home and opens the sign-in page
        // anew: a new visit, which keeps the login id but no typed password.
        const bool reopened = QString(c.what) == QLatin1String("elsewhere");
        EXPECT_EQ(fieldText(QStringLiteral("请输入密码")), reopened ? QString() : c.password);
    }
    screenshot(QStringLiteral("S10017-refused"));
}

TEST_F(SignInTest, EmptyFieldsAreRefusedBeforeAnyRequest) {
    struct Case {
        QString loginId, password, shown;
    };
    // With both fields empty the account is asked for first, so the password message needs a
    // filled account.
    const QList<Case> cases = {
        {QString(), QString(), QStringLiteral("请输入账号")},
        {QString(), QStringLiteral("123456"), QStringLiteral("请输入账号")},
        {seededAccount(), QString(), QStringLiteral("请输入密码")},
    };
    open(QStringLiteral("S10017"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " " + c.loginId.toStdString());
        fill(c.loginId, c.password);
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    // Checked once after the loop, so it covers all three taps.
    EXPECT_TRUE(requests(QStringLiteral("/user/account/login.json")).isEmpty());
}

// Each password goes through two rounds. The refusal in the second shows that the sandbox really
// compares digests; acceptance alone would also pass if it let everything in.
TEST_F(SignInTest, AnyTypedPasswordLeavesAsItsDigest) {
    // Blanks, Chinese, emoji and a very long text are sent as the digest of
    // their UTF-8 bytes: the sandbox, keeping each as the account's password,
    // accepts it, and refuses it once it keeps another.
    const QStringList passwords = {QStringLiteral("      "), QStringLiteral("密码密码"), QStringLiteral("😀pass"),
                                   QString(200, u'a')};
    // Goes up twice per password, so the four passwords end at 8.
    int sent = 0;
    for (const QString& password : passwords) {
        // Keeps the 200-letter password from flooding the trace.
        SCOPED_TRACE(password.left(20).toStdString());
        ASSERT_TRUE(setAccountPassword(seededAccount(), password));
        open(QStringLiteral("S10034"));
        open(QStringLiteral("S10017"));
        fill(seededAccount(), password);
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitForSignIn(++sent));
        advance(1);
        EXPECT_TRUE(signedIn());
        EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
        // Without this the session of the first round would remain, and the check for no session
        // after the refusal would fail.
        session::UserCenter::shareCenter().clearUserState();

        // The sandbox now keeps, for example, 密码密码x while 密码密码 is typed.
        ASSERT_TRUE(setAccountPassword(seededAccount(), password + QStringLiteral("x")));
        open(QStringLiteral("S10017"));
        fill(seededAccount(), password);
        ASSERT_TRUE(tap(QStringLiteral("登录")));
        ASSERT_TRUE(waitForSignIn(++sent));
        advance(1);
        EXPECT_EQ(lastToast(), QStringLiteral("账号或密码错误"));
        EXPECT_FALSE(signedIn());
        // The refusal left the sign-in page on top; this leaves it before the next password
        // starts.
        goBack();
    }
}

TEST_F(SignInTest, TwoQuickTapsSendOneRequest) {
    open(QStringLiteral("S10017"));
    fill(seededAccount(), seededPassword());
    // Holding the answer back for 400 ms makes the second tap land while the first request is
    // still open.
    fault(QStringLiteral("/user/account/login.json"), QStringLiteral("delay"), {{"delayMs", 400}, {"once", true}});
    ASSERT_TRUE(tap(QStringLiteral("登录")));
    ASSERT_TRUE(tap(QStringLiteral("登录")));
    ASSERT_TRUE(waitForSignIn());
    advance(1);
    // Counted after the extra wait, so a second request sent late would show up too.
    EXPECT_EQ(requests(QStringLiteral("/user/account/login.json")).size(), 1);
    EXPECT_TRUE(signedIn());
}

TEST_F(SignInTest, BarButtonsOpenRegistrationAndRecovery) {
    open(QStringLiteral("S10017"));
    ASSERT_TRUE(tap(QStringLiteral("注册")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10018"));
    // The recovery button is on the sign-in page, so the registration page has to be left first.
    goBack();
    ASSERT_TRUE(tap(QStringLiteral("忘记密码?")));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10029"));
}

} // namespace
