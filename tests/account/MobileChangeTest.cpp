// Changing the account's bound mobile number against the sandbox (S30025,
// then the SMS step S10038: signed out and on to the sign-in page), and the
// same SMS page confirming a patient's number for a record chooser (S10045),
// which checks the code and goes on without touching the account.

#include "AccountScreenTest.h"

#include "account/VerifyContantViewController.h"
#include "app/PageManager.h"
#include "net/VantoroHttpClient.h"
#include "net/VerifyCodeTask.h"
#include "session/Contact.h"
#include "session/UserCenter.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"

namespace {

// A seeded account whose number may still be changed.
const QString kAccount = QStringLiteral("13800000004");
const QString kPassword = QStringLiteral("123456");
const QString kNewMobile = QStringLiteral("13912345678");
const QString kGetCode = QStringLiteral("/common/checkcode/getcode.json");
const QString kUpdate = QStringLiteral("/user/profile/updateinfo.json");
const QString kVerify = QStringLiteral("/common/checkcode/verify.json");

class MobileChangeTest : public AccountScreenTest {
protected:
    // S30025 with `mobile` typed and "下一步" tapped.
    void enterNumber(const QString& mobile) {
        ASSERT_EQ(topPageId(), QStringLiteral("S30025"));
        ASSERT_TRUE(retype(QStringLiteral("新手机号码"), mobile));
        ASSERT_TRUE(tap(QStringLiteral("下一步")));
        advance(1);
    }
    // From S30025 to the SMS step with its first code answered.
    void reachCodeStep() {
        ASSERT_TRUE(oneMore(kGetCode, [&] { enterNumber(kNewMobile); }));
        ASSERT_EQ(topPageId(), QStringLiteral("S10038"));
    }
    void submitCode(const QString& code) {
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), code));
        ASSERT_TRUE(oneMore(kUpdate, [&] { ASSERT_TRUE(tap(QStringLiteral("提交验证码"))); }));
    }
    QString tip() const {
        auto* page = screenAs<VerifyContantViewController>();
        return page ? page->tipsLabel()->text() : QStringLiteral("<not the SMS page>");
    }
};

TEST_F(MobileChangeTest, NewNumberGetsACodeChangesTheAccountAndSignsOut) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    EXPECT_EQ(title(), QStringLiteral("绑定手机号"));
    screenshot(QStringLiteral("S30025-empty"));
    reachCodeStep();
    EXPECT_EQ(title(), QStringLiteral("修改手机号"));
    EXPECT_EQ(sentBody(kGetCode), (QVariantMap{{"mobile", kNewMobile}, {"type", 3}}));
    EXPECT_EQ(sentTypes(kGetCode).value("type").toString(), QStringLiteral("number"));
    EXPECT_EQ(tip(), QStringLiteral("已经向139****5678 发送了短信验证码"));
    EXPECT_EQ(lastToast(), QStringLiteral("发送验证码成功"));
    screenshot(QStringLiteral("S10038-code"));

    submitCode(smsCode(kNewMobile, QStringLiteral("3")));
    EXPECT_EQ(sentBody(kUpdate).value("mobile").toString(), kNewMobile);
    EXPECT_EQ(sentBody(kUpdate).keys(), (QStringList{"checkCode", "mobile"}));
    // Signed out at once; the toast and the sign-in page come 0.3 s later.
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    EXPECT_NE(lastToast(), QStringLiteral("手机号修改成功"));
    advance(0.3);
    EXPECT_EQ(lastToast(), QStringLiteral("手机号修改成功"));
    advance(0.5);
    ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_EQ(progressText(), QStringLiteral("手机号修改成功"));
    screenshot(QStringLiteral("S10017-after-mobile-change"));
    EXPECT_EQ(topScreen()->backPageId(), QStringLiteral("S10000"));

    // The new number is the login now; the old one no longer is.
    EXPECT_FALSE(signIn(kAccount, kPassword));
    EXPECT_TRUE(signIn(kNewMobile, kPassword));
}

TEST_F(MobileChangeTest, NumbersThatAreNotElevenDigitsGoNowhere) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    const QStringList bad = {QString(), QStringLiteral("1391234567"), QStringLiteral("139123456789"),
                             QStringLiteral("1391234567a"), QStringLiteral("139 1234 567"),
                             QStringLiteral("139-1234-567")};
    for (const QString& mobile : bad) {
        SCOPED_TRACE(mobile.toStdString());
        enterNumber(mobile);
        EXPECT_EQ(lastToast(), QStringLiteral("手机号码格式不正确"));
        EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    }
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kGetCode).isEmpty());
}

TEST_F(MobileChangeTest, FailedChangesSayWhyAndGoBackToAnEmptyNumber) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        {"wrong code", {}, QStringLiteral("验证码错误或已失效")},
        {"500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", {{"kind", "unparsable"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"refused without message", {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("手机号修改失败")},
        {"no flag", {{"kind", "reply"}, {"reply", QVariantMap{{"code", "0"}}}}, QStringLiteral("手机号修改失败")},
    };
    open(QStringLiteral("S30025"));
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        clearFaults();
        // Each visit asks for a new code; the sandbox answers one a minute.
        advanceSandboxClock(61);
        reachCodeStep();
        if (!c.fault.isEmpty()) fault(kUpdate, c.fault.value("kind").toString(), c.fault);
        submitCode(i == 0 ? QStringLiteral("000000") : smsCode(kNewMobile, QStringLiteral("3")));
        EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
        advance(0.3);
        EXPECT_EQ(lastToast(), c.shown);
        if (i == 0) screenshot(QStringLiteral("S30025-change-failed"));
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
        EXPECT_EQ(fieldText(QStringLiteral("新手机号码")), QString());
    }
    // Once the fault clears the same road works.
    clearFaults();
    advanceSandboxClock(61);
    reachCodeStep();
    submitCode(smsCode(kNewMobile, QStringLiteral("3")));
    advance(1.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
}

TEST_F(MobileChangeTest, CodeRequestFailuresAndAFreshCodeOnEveryOpening) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        {"500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", {{"kind", "unparsable"}}, QStringLiteral("请求失败")},
        {"refused without message", {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("手机验证码发送失败")},
        {"refused", {{"kind", "code"}, {"code", "1"}, {"message", "短信通道繁忙"}}, QStringLiteral("短信通道繁忙")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fault(kGetCode, c.fault.value("kind").toString(), c.fault);
        reachCodeStep();
        EXPECT_EQ(lastToast(), c.shown);
        clearFaults();
        goBack();
    }
    // Back and forth before the countdown ran out: every opening asks again,
    // and the sandbox says when that is too soon.
    reachCodeStep();
    EXPECT_EQ(lastToast(), QStringLiteral("发送验证码成功"));
    goBack();
    reachCodeStep();
    EXPECT_EQ(lastToast(), QStringLiteral("验证码发送过于频繁，请稍后再试"));
    // After 60 seconds the page offers the resend, which asks again.
    advanceSandboxClock(61);
    advance(61);
    ASSERT_TRUE(oneMore(kGetCode, [&] { ASSERT_TRUE(tap(QStringLiteral("重新发送验证码"))); }));
    EXPECT_EQ(lastToast(), QStringLiteral("发送验证码成功"));
}

TEST_F(MobileChangeTest, EmptyCodeAndLeavingMidwayShowNothingLate) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    reachCodeStep();
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    EXPECT_EQ(lastToast(), QStringLiteral("请输入验证码"));

    ASSERT_TRUE(waitUntil([] { return net::VantoroHttpClient::shareClient().operationCount() == 0; }));
    fault(kUpdate, QStringLiteral("delay"), {{"delayMs", 1500}});
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), smsCode(kNewMobile, QStringLiteral("3"))));
    ASSERT_TRUE(tap(QStringLiteral("提交验证码")));
    goBack();
    letTheNetworkRun(1900);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    for (const QString& text : progressHistory()) EXPECT_FALSE(text.startsWith(QStringLiteral("手机号修改"))) << text.toStdString();
    // The next visit starts with an empty code field.
    advanceSandboxClock(61);
    reachCodeStep();
    EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), QString());
}

TEST_F(MobileChangeTest, SubmitIsHeldFromTheReplyUntilTheOutcomeShows) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    // A refusal: no second try goes out before the page goes back.
    reachCodeStep();
    submitCode(QStringLiteral("000000"));
    EXPECT_TRUE(screenAs<VerifyContantViewController>()->button()->isBusy());
    tap(QStringLiteral("提交验证码"));
    letTheNetworkRun(300);
    EXPECT_EQ(requests(kUpdate).size(), 1);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    EXPECT_EQ(lastToast(), QStringLiteral("验证码错误或已失效"));

    // A change: signed out at once, and no second change follows it.
    advanceSandboxClock(61);
    reachCodeStep();
    submitCode(smsCode(kNewMobile, QStringLiteral("3")));
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    EXPECT_TRUE(screenAs<VerifyContantViewController>()->button()->isBusy());
    tap(QStringLiteral("提交验证码"));
    letTheNetworkRun(300);
    EXPECT_EQ(requests(kUpdate).size(), 2);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_EQ(lastToast(), QStringLiteral("手机号修改成功"));
}

TEST_F(MobileChangeTest, GoingBackRightAfterTheReplyStillTellsTheOutcome) {
    ASSERT_TRUE(signIn(kAccount, kPassword));
    open(QStringLiteral("S30025"));
    // Refused, then back at once: the reason shows on the number page.
    reachCodeStep();
    submitCode(QStringLiteral("000000"));
    forgetProgressHistory();
    goBack();
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("验证码错误或已失效")));

    // Changed, then back at once: the person is signed out, and told so on
    // the sign-in page, which opens over the page they went back to.
    advanceSandboxClock(61);
    reachCodeStep();
    submitCode(smsCode(kNewMobile, QStringLiteral("3")));
    topScreen()->goBack();
    advance(0.1);
    EXPECT_EQ(topPageId(), QStringLiteral("S30025"));
    advance(0.6);
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    ASSERT_EQ(topPageId(), QStringLiteral("S10017"));
    EXPECT_EQ(topScreen()->backPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(progressText(), QStringLiteral("手机号修改成功"));
    screenshot(QStringLiteral("S10017-after-mobile-change-left"));
    EXPECT_TRUE(signIn(kNewMobile, kPassword));
}

// S10045 as the record patient choosers use it.
class PatientMobileTest : public MobileChangeTest {
protected:
    session::ContactPtr patient() const {
        auto contact = std::make_shared<session::Contact>();
        contact->ID = QStringLiteral("1003");
        contact->name = QStringLiteral("张小明");
        contact->mobile = QStringLiteral("13911110003");
        contact->verified = 2;
        return contact;
    }
    // What a chooser does: the code to the patient's mobile, then the page
    // with its own id as the back page.
    void openFromChooser(const QVariantMap& extra = {}) {
        bool sent = false;
        auto task = std::make_shared<net::VerifyCodeTask>();
        task->verifyCodeTaskWithParams({{"mobile", "13911110003"}},
                                       [&](const net::ResultPtr&, const QVariant&) { sent = true; });
        ASSERT_TRUE(waitUntil([&] { return sent; }));
        QVariantMap params{{"contact", kit::wrap(patient())}, {"verifyType", 1}};
        params.insert(extra);
        app::PageManager::shareInstance()->gotoPage(QStringLiteral("S10045"), params, QStringLiteral("S10034"));
        advance(1);
        ASSERT_EQ(topPageId(), QStringLiteral("S10045"));
    }
    void submitPatientCode(const QString& code) {
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), code));
        ASSERT_TRUE(oneMore(kVerify, [&] { ASSERT_TRUE(tap(QStringLiteral("提交验证码"))); }));
        advance(1);
    }
};

TEST_F(PatientMobileTest, ChecksTheCodeAndOpensTheChoosersNextPage) {
    ASSERT_TRUE(signIn());
    open(QStringLiteral("S10034"));   // stands for the chooser
    openFromChooser({{"nextPageId", "S10012"}});
    EXPECT_EQ(title(), QStringLiteral("验证手机号"));
    EXPECT_EQ(tip(), QStringLiteral("已经向139****0003 发送了短信验证码"));
    // The chooser sent the code; the page sends none of its own.
    letTheNetworkRun(200);
    EXPECT_EQ(requests(kGetCode).size(), 1);
    screenshot(QStringLiteral("S10045-code"));

    submitPatientCode(smsCode(QStringLiteral("13911110003"), QStringLiteral("")));
    EXPECT_EQ(sentBody(kVerify).value("mobile").toString(), QStringLiteral("13911110003"));
    EXPECT_EQ(sentBody(kVerify).keys(), (QStringList{"checkCode", "mobile"}));
    ASSERT_EQ(topPageId(), QStringLiteral("S10012"));
    const auto handed = kit::unwrap<session::Contact>(topParameters().value("contact"));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->ID.toString(), QStringLiteral("1003"));
    EXPECT_EQ(topParameters().keys(), QStringList{"contact"});
    // The account is untouched; back leads to the chooser, not to the SMS step.
    EXPECT_TRUE(requests(kUpdate).isEmpty());
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    goBack();
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));
}

TEST_F(PatientMobileTest, WrongCodesAndFailuresKeepThePage) {
    ASSERT_TRUE(signIn());
    open(QStringLiteral("S10034"));
    openFromChooser({{"nextPageId", "S10012"}});
    struct Case {
        const char* what;
        QVariantMap fault;
        QString code, shown;
    };
    const QList<Case> cases = {
        {"wrong code", {}, QStringLiteral("000000"), QStringLiteral("验证码错误或已失效")},
        {"500", {{"kind", "status"}}, QStringLiteral("123456"), QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("123456"), QStringLiteral("请求失败")},
        {"refused without message", {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("123456"), QStringLiteral("验证码错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        if (!c.fault.isEmpty()) fault(kVerify, c.fault.value("kind").toString(), c.fault);
        submitPatientCode(c.code);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topPageId(), QStringLiteral("S10045"));
    }
    clearFaults();
    submitPatientCode(smsCode(QStringLiteral("13911110003"), QStringLiteral("")));
    EXPECT_EQ(topPageId(), QStringLiteral("S10012"));
}

TEST_F(PatientMobileTest, WithoutNextPageItGoesBackAndShortNumbersShowWhole) {
    ASSERT_TRUE(signIn());
    open(QStringLiteral("S10034"));
    openFromChooser();
    submitPatientCode(smsCode(QStringLiteral("13911110003"), QStringLiteral("")));
    EXPECT_EQ(topPageId(), QStringLiteral("S10034"));

    // A patient number shorter than eleven characters is shown as it is.
    auto contact = patient();
    contact->mobile = QStringLiteral("1391111");
    app::PageManager::shareInstance()->gotoPage(QStringLiteral("S10045"),
                                                {{"contact", kit::wrap(contact)}, {"verifyType", 1}},
                                                QStringLiteral("S10034"));
    advance(1);
    EXPECT_EQ(tip(), QStringLiteral("已经向1391111 发送了短信验证码"));
    EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), QString());
}

} // namespace
