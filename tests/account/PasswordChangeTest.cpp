// Changing the signed-in account's password from settings against the
// sandbox: the new password signs in, the old one no longer does; a current
// password outside today's rule still reaches the back-end, which judges it;
// refusals and broken replies say why and keep the page.

#include "AccountScreenTest.h"

#include "account/AlterPwdViewController.h"
#include "session/UserCenter.h"

namespace {

const QString kSignedInAccount = QStringLiteral("13800000003");
// Every test except the one that plants an odd password first signs in with this value, so a
// password changed by one test must not carry over into the next.
const QString kSeededPassword = QStringLiteral("123456");
const QString kPath = QStringLiteral("/user/account/modifypassword.json");
// These two texts are how retype and fieldText find the fields, so a change in the page's wording
// has to be made here too.
const QString kOld = QStringLiteral("原密码");
const QString kNew = QStringLiteral("新密码，请输入6到16个字符");

// A test signs in, reaches the page through settings, fills both fields and submits. The toast,
// the page id and the field texts show how the page reacted; a further sign-in shows which
// password the back-end holds, which a toast alone cannot prove.
class PasswordChangeTest : public AccountScreenTest {
protected:
    // Goes through the settings entry rather than opening S30009 directly, so settings lies
    // beneath the page and is where a successful change returns to.
    void openFromSettings() {
        open(QStringLiteral("S30007"));
        ASSERT_TRUE(tap(QStringLiteral("修改密码")));
        advance(0.5);
        ASSERT_EQ(topPageId(), QStringLiteral("S30009"));
    }
    void fill(const QString& oldPwd, const QString& newPwd) {
        ASSERT_TRUE(retype(kOld, oldPwd));
        ASSERT_TRUE(retype(kNew, newPwd));
    }
    // Returns true once one more answer than before has come for kPath. Counting from the present
    // number matters in loops: with two requests already made it waits for the third, not for an
    // old one. An answer that reports failure counts as well, so callers check the toast
    // themselves.
    bool submit() {
        const int before = int(requests(kPath).size());
        if (!tap(QStringLiteral("提交"))) return false;
        return waitForAnswer(kPath, before + 1);
    }
};

TEST_F(PasswordChangeTest, NewPasswordSignsInAndSettingsShowsAgain) {
    ASSERT_TRUE(signIn(kSignedInAccount, kSeededPassword));
    openFromSettings();
    EXPECT_EQ(title(), QStringLiteral("修改密码"));
    screenshot(QStringLiteral("S30009-empty"));
    // Seven characters including a comma: punctuation is accepted in a new password.
    fill(kSeededPassword, QStringLiteral("abc,123"));
    ASSERT_TRUE(submit());
    // Both passwords leave encrypted (the log hides them).
    EXPECT_EQ(sentBody(kPath).keys(), (QStringList{"newPwd", "oldPwd"}));
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    // Changing the password does not end the current session.
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    // The page stays up for a moment so that the toast can be read: it is still on top after 0.5 s
    // and gone after 1.1 s in total.
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30009"));
    advance(0.6);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));

    // The old password is tried first, while the account is already changed; it has to fail before
    // the new one is shown to work.
    EXPECT_FALSE(signIn(kSignedInAccount, kSeededPassword));
    EXPECT_TRUE(signIn(kSignedInAccount, QStringLiteral("abc,123")));
}

TEST_F(PasswordChangeTest, CurrentPasswordOutsideTheRuleIsStillJudgedByTheBackEnd) {
    // Registration once took passwords with other characters.
    const QString odd = QStringLiteral("密码 12");
    // Planted straight into the sandbox, because the page itself would refuse it as a new
    // password: it has five characters, a space and Chinese characters.
    ASSERT_TRUE(setAccountPassword(kSignedInAccount, odd));
    ASSERT_TRUE(signIn(kSignedInAccount, odd));
    openFromSettings();
    // Only the new password has to meet the 6 to 16 character rule; the current one is merely
    // required not to be empty.
    fill(odd, QStringLiteral("newpass1"));
    ASSERT_TRUE(submit());
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    EXPECT_TRUE(signIn(kSignedInAccount, QStringLiteral("newpass1")));
}

TEST_F(PasswordChangeTest, BadInputIsRefusedBeforeAnyRequest) {
    ASSERT_TRUE(signIn(kSignedInAccount, kSeededPassword));
    openFromSettings();
    // The first row lacks the current password. The others keep it valid and break the new one:
    // empty, 5 characters, 17 characters, a space, and six Chinese characters, which have a
    // permitted length but not permitted characters.
    const struct {
        QString oldPwd, newPwd, shown;
    } cases[] = {
        {QString(), QStringLiteral("abcdef"), QStringLiteral("请输入原密码")},
        {kSeededPassword, QString(), QStringLiteral("请输入6-16位新密码")},
        {kSeededPassword, QStringLiteral("abc12"), QStringLiteral("请输入6-16位新密码")},
        {kSeededPassword, QStringLiteral("abcdefghij1234567"), QStringLiteral("请输入6-16位新密码")},
        {kSeededPassword, QStringLiteral("abc 123"), QStringLiteral("请输入6-16位新密码")},
        {kSeededPassword, QStringLiteral("密码密码密码"), QStringLiteral("请输入6-16位新密码")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPwd.toStdString());
        fill(c.oldPwd, c.newPwd);
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    // A request sent by mistake would need a moment to show up, so the network runs before the
    // count is taken.
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kPath).isEmpty());
    // The new password may equal the current one.
    fill(kSeededPassword, kSeededPassword);
    ASSERT_TRUE(submit());
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
}

TEST_F(PasswordChangeTest, RefusalsAndBrokenRepliesKeepThePageAndThePassword) {
    ASSERT_TRUE(signIn(kSignedInAccount, kSeededPassword));
    openFromSettings();
    // An empty kind means no fault is set: the sandbox itself judges a wrong current password. The
    // other rows send the right password and break or replace the reply, so the text shown depends
    // on the reply alone.
    const struct {
        const char* what;
        QString kind;
        QVariantMap more;
        QString shown;
    } cases[] = {
        {"wrong current password", QString(), {}, QStringLiteral("原密码错误")},
        {"500", "status", {}, QStringLiteral("请求失败")},
        {"not JSON", "unparsable", {}, QStringLiteral("请求失败")},
        {"dropped", "drop", {}, QStringLiteral("请求失败")},
        {"refused", "flag", {{"message", QStringLiteral("操作过于频繁")}}, QStringLiteral("操作过于频繁")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault left from the row before would otherwise answer this one as well.
        clearFaults();
        if (!c.kind.isEmpty()) fault(kPath, c.kind, c.more);
        fill(c.kind.isEmpty() ? QStringLiteral("wrong1") : kSeededPassword, QStringLiteral("changed1"));
        ASSERT_TRUE(submit());
        EXPECT_EQ(lastToast(), c.shown);
        // Longer than the roughly one second after which a successful change goes back, so a page
        // still on top here is not just waiting to leave.
        advance(1.5);
        EXPECT_EQ(topPageId(), QStringLiteral("S30009"));
        // The typed passwords stay for another try.
        EXPECT_EQ(fieldText(kOld), c.kind.isEmpty() ? QStringLiteral("wrong1") : kSeededPassword);
    }
    screenshot(QStringLiteral("S30009-refused"));
    clearFaults();
    // With the faults gone, the seeded password still signs in, so none of the five attempts
    // changed it.
    EXPECT_TRUE(signIn(kSignedInAccount, kSeededPassword));
}

TEST_F(PasswordChangeTest, LeavingEmptiesTheFieldsAndALateReplyDoesNothing) {
    ASSERT_TRUE(signIn(kSignedInAccount, kSeededPassword));
    openFromSettings();
    fill(kSeededPassword, QStringLiteral("abcdef1"));
    // Leaves without submitting; the visit that follows must not show what was typed in this one.
    goBack();
    advance(0.5);
    ASSERT_TRUE(tap(QStringLiteral("修改密码")));
    advance(0.5);
    EXPECT_EQ(fieldText(kOld), QString());
    EXPECT_EQ(fieldText(kNew), QString());

    // The reply of a page already left shows nothing and opens nothing.
    fault(kPath, "reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}, {"delayMs", 300}});
    fill(kSeededPassword, QStringLiteral("abcdef1"));
    // Tapped directly, since submit() would wait for the answer and the page has to be left while
    // the request is still open.
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    goBack();
    advance(0.5);
    // Outlasts the 300 ms by which the reply is held. The 1.5 s after it cover the delayed return,
    // which would now take settings off instead of the page.
    letTheNetworkRun(800);
    advance(1.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
    EXPECT_NE(lastToast(), QStringLiteral("修改成功"));
}

TEST_F(PasswordChangeTest, ASecondSubmitBeforeThePageGoesBackSendsNothing) {
    ASSERT_TRUE(signIn(kSignedInAccount, kSeededPassword));
    openFromSettings();
    fill(kSeededPassword, QStringLiteral("abc,123"));
    ASSERT_TRUE(submit());
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    // Within the second before the page goes back the fields still hold the
    // old password: "提交" takes no tap, so no change goes out with it.
    advance(0.5);
    EXPECT_TRUE(screenAs<AlterPwdViewController>()->mBtn()->isBusy());
    // The result is ignored because the tap is expected to have no effect, and submit() would wait
    // for an answer that must not come.
    tap(QStringLiteral("提交"));
    letTheNetworkRun(300);
    EXPECT_EQ(requests(kPath).size(), 1);
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    // Together with the 0.5 s above this passes the one-second mark, so the ignored tap has not
    // held up the return either.
    advance(0.6);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
    EXPECT_TRUE(signIn(kSignedInAccount, QStringLiteral("abc,123")));
}

} // namespace
