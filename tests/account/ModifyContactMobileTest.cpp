// Changing the account's mobile number from a patient's number: the page has
// a type-3 code sent to the new number, the common SMS-code page (S90000)
// collects the code, and the page sends number and code as a profile change;
// the sandbox changes the account's login number only for the code it sent
// to that number. No page id leads to the page: it is created by its class
// name and pushed, as an opener would.

#include "AccountScreenTest.h"

#include "account/CommonCheckCodeViewController.h"
#include "account/ModifyContactMobileViewController.h"
#include "app/PageManager.h"
#include "net/VantoroHttpClient.h"
#include "session/Contact.h"
#include "session/UserCenter.h"

#include "kit/foundation/Value.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A seeded account whose number may still be changed.
const QString kChangeableAccount = QStringLiteral("13800000004");
const QString kChangeablePassword = QStringLiteral("123456");
const QString kNewLoginMobile = QStringLiteral("13912345678");
const QString kGetCodePath = QStringLiteral("/common/checkcode/getcode.json");
const QString kUpdateInfoPath = QStringLiteral("/user/profile/updateinfo.json");

class ModifyContactMobileTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        ASSERT_TRUE(signIn(kChangeableAccount, kChangeablePassword));
        // The home page's own requests first: leaving a screen cancels the
        // requests made for it, and these must not count.
        ASSERT_TRUE(waitUntil([] { return net::VantoroHttpClient::shareClient().operationCount() == 0; }));
    }
    // The page pushed over the home page with `params`, the same screen
    // each time (the router keeps a page's screen too).
    void openPage(const QVariantMap& params) {
        if (!m_page)
            m_page = std::dynamic_pointer_cast<ModifyContactMobileViewController>(
                kit::ViewControllerRegistry::shared().create(QStringLiteral("ModifyContactMobileViewController")));
        ASSERT_TRUE(m_page);
        m_page->setParameters(params);
        app::PageManager::shareInstance()->curStack()->pushViewController(m_page, false);
        advance(1);
        ASSERT_EQ(topScreen(), m_page.get());
    }
    static QVariantMap withContact(const QString& mobile) {
        auto contact = std::make_shared<session::Contact>();
        contact->ID = QStringLiteral("1");
        contact->name = QStringLiteral("王小明");
        contact->mobile = mobile;
        return {{"contact", kit::wrap(contact)}};
    }
    QString number() const { return m_page ? m_page->mobileField()->text() : QString(); }
    bool retypeNumber(const QString& mobile) {
        m_page->mobileField()->setText(QString());
        return mobile.isEmpty() || kit::test::typeText(m_page->mobileField(), mobile);
    }
    // The new number typed, "下一步", and the code request answered.
    void askForCode(const QString& mobile) {
        ASSERT_TRUE(retypeNumber(mobile));
        ASSERT_TRUE(oneMore(kGetCodePath, [&] { ASSERT_TRUE(tap(QStringLiteral("下一步"))); }));
        advance(1);
    }
    void submitCode(const QString& code) {
        ASSERT_EQ(topPageId(), QStringLiteral("S90000"));
        ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), code));
        ASSERT_TRUE(oneMore(kUpdateInfoPath, [&] { ASSERT_TRUE(tap(QStringLiteral("提  交"))); }));
    }
    // The number the account signs in with now.
    bool accountIs(const QString& mobile) { return signIn(mobile, kChangeablePassword); }

    std::shared_ptr<ModifyContactMobileViewController> m_page;
};

TEST_F(ModifyContactMobileTest, CodeToTheNewNumberThenTheChangeAndBothPagesClose) {
    openPage(withContact(kChangeableAccount));
    EXPECT_EQ(title(), QStringLiteral("修改手机号"));
    EXPECT_EQ(number(), kChangeableAccount);
    EXPECT_TRUE(seesText(QStringLiteral("手机号码：")));
    EXPECT_TRUE(seesText(QStringLiteral("手机注册用户修改手机后，登录名也一并修改，\n且半年内不能再修改，请谨慎填写！")));
    screenshot(QStringLiteral("ModifyContactMobile-start"));

    // The patient's own number is no change.
    ASSERT_TRUE(tap(QStringLiteral("下一步")));
    EXPECT_EQ(lastToast(), QStringLiteral("您没有修改任何信息"));
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kGetCodePath).isEmpty());

    askForCode(kNewLoginMobile);
    EXPECT_TRUE(progressHistory().contains(QStringLiteral("正在发送验证码...")));
    EXPECT_EQ(sentBody(kGetCodePath), (QVariantMap{{"mobile", kNewLoginMobile}, {"type", 3}}));
    ASSERT_EQ(topPageId(), QStringLiteral("S90000"));
    EXPECT_TRUE(seesText(QStringLiteral("已经向 139 **** 5678 发送了短信验证码！")));
    screenshot(QStringLiteral("ModifyContactMobile-code"));

    // A wrong code: the back-end's word on the code page, which stays.
    submitCode(QStringLiteral("000000"));
    advance(0.6);
    EXPECT_EQ(lastToast(), QStringLiteral("验证码错误或已失效"));
    EXPECT_EQ(topPageId(), QStringLiteral("S90000"));

    const QString code = smsCode(kNewLoginMobile, QStringLiteral("3"));
    submitCode(code);
    // The log hides the code; the sandbox took it, which the change shows.
    EXPECT_EQ(sentBody(kUpdateInfoPath).value("mobile").toString(), kNewLoginMobile);
    EXPECT_EQ(sentBody(kUpdateInfoPath).keys(), (QStringList{"checkCode", "mobile"}));
    // The code page closes at once; this page and the toast half a second later.
    advance(0.4);
    EXPECT_EQ(topScreen(), m_page.get());
    EXPECT_NE(lastToast(), QStringLiteral("修改成功"));
    advance(0.2);
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    // Still signed in; the new number is the login now, the old one no longer is.
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    EXPECT_FALSE(accountIs(kChangeableAccount));
    EXPECT_TRUE(accountIs(kNewLoginMobile));

    // The back-end allows one change: the next is refused on the code page.
    openPage(withContact(kNewLoginMobile));
    advanceSandboxClock(61);
    askForCode(QStringLiteral("13912340000"));
    submitCode(smsCode(QStringLiteral("13912340000"), QStringLiteral("3")));
    advance(0.6);
    EXPECT_EQ(lastToast(), QStringLiteral("半年内只能修改一次手机号"));
    EXPECT_EQ(topPageId(), QStringLiteral("S90000"));
}

TEST_F(ModifyContactMobileTest, CodeRequestFailuresSayWhyAndTheNumberStays) {
    openPage(withContact(kChangeableAccount));
    struct Case {
        const char* what;
        QString mobile;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        {"500", kNewLoginMobile, {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", kNewLoginMobile, {{"kind", "unparsable"}}, QStringLiteral("请求失败")},
        {"dropped", kNewLoginMobile, {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"refused", kNewLoginMobile, {{"kind", "code"}, {"code", "1"}, {"message", "短信通道繁忙"}}, QStringLiteral("短信通道繁忙")},
        {"refused without message", kNewLoginMobile, {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("手机验证码发送失败")},
        // No format test of the page's own: the back-end judges the number.
        {"short number", QStringLiteral("1391234"), {}, QStringLiteral("请输入正确的手机号")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        if (!c.fault.isEmpty()) fault(kGetCodePath, c.fault.value("kind").toString(), c.fault);
        askForCode(c.mobile);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topScreen(), m_page.get());
        EXPECT_EQ(number(), c.mobile);
    }
    // Once the fault clears the same road works.
    clearFaults();
    askForCode(kNewLoginMobile);
    EXPECT_EQ(topPageId(), QStringLiteral("S90000"));
}

TEST_F(ModifyContactMobileTest, ChangeFailuresStayOnTheCodePageAndTheAccountKeepsItsNumber) {
    openPage(withContact(kChangeableAccount));
    askForCode(kNewLoginMobile);
    const QString code = smsCode(kNewLoginMobile, QStringLiteral("3"));
    struct Case {
        const char* what;
        QVariantMap fault;
        QString shown;
    };
    const QList<Case> cases = {
        {"500", {{"kind", "status"}}, QStringLiteral("请求失败")},
        {"not JSON", {{"kind", "unparsable"}}, QStringLiteral("请求失败")},
        {"dropped", {{"kind", "drop"}}, QStringLiteral("请求失败")},
        {"refused", {{"kind", "flag"}, {"flag", "1"}, {"message", "该手机号已注册"}}, QStringLiteral("该手机号已注册")},
        {"refused without message", {{"kind", "flag"}, {"flag", "1"}}, QStringLiteral("修改失败")},
        {"no flag", {{"kind", "reply"}, {"reply", QVariantMap{{"code", "0"}}}}, QStringLiteral("修改失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(kUpdateInfoPath, c.fault.value("kind").toString(), c.fault);
        forgetProgressHistory();
        submitCode(code);
        // The message comes half a second after the answer.
        EXPECT_FALSE(progressHistory().contains(c.shown));
        advance(0.6);
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(topPageId(), QStringLiteral("S90000"));
        EXPECT_EQ(fieldText(QStringLiteral("请输入验证码")), code);
    }
    // The faults faked the answers: the code was never used, and once they
    // clear the same code changes the number.
    clearFaults();
    submitCode(code);
    advance(1.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_TRUE(accountIs(kNewLoginMobile));
}

TEST_F(ModifyContactMobileTest, AnEndedSessionTakesThePersonToSignIn) {
    const struct {
        const char* what;
        const char* code;
        QString message;
    } cases[] = {
        {"not signed in", "-2", QStringLiteral("请先登录")},
        {"elsewhere", "-6", QStringLiteral("您的账号已在其他设备登录")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!session::UserCenter::shareCenter().isLogined()) {
            ASSERT_TRUE(signIn(kChangeableAccount, kChangeablePassword));
            open(QStringLiteral("S10000"));
        }
        openPage(withContact(kChangeableAccount));
        advanceSandboxClock(61);
        askForCode(kNewLoginMobile);
        clearFaults();
        fault(kUpdateInfoPath, QStringLiteral("code"), {{"code", c.code}, {"message", c.message}});
        submitCode(smsCode(kNewLoginMobile, QStringLiteral("3")));
        advance(1.5);
        EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
        EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
        EXPECT_TRUE(progressHistory().contains(c.message)) << progressHistory().join(QStringLiteral(" / ")).toStdString();
        EXPECT_FALSE(progressHistory().contains(QStringLiteral("修改成功")));
    }
    clearFaults();
    EXPECT_TRUE(accountIs(kChangeableAccount));
}

TEST_F(ModifyContactMobileTest, DoubleTapsSendOnceAndLeavingMidwayOpensNothing) {
    openPage(withContact(kChangeableAccount));
    // A second "下一步" while the code is asked for sends nothing more.
    fault(kGetCodePath, QStringLiteral("delay"), {{"delayMs", 600}});
    ASSERT_TRUE(retypeNumber(kNewLoginMobile));
    ASSERT_TRUE(tap(QStringLiteral("下一步")));
    EXPECT_TRUE(m_page->nextButton()->isBusy());
    tap(QStringLiteral("下一步"));
    ASSERT_TRUE(waitForAnswer(kGetCodePath));
    advance(1);
    EXPECT_EQ(requests(kGetCodePath).size(), 1);
    ASSERT_EQ(topPageId(), QStringLiteral("S90000"));

    // The same for "提  交" while the change is on its way.
    clearFaults();
    fault(kUpdateInfoPath, QStringLiteral("delay"), {{"delayMs", 600}});
    ASSERT_TRUE(retype(QStringLiteral("请输入验证码"), smsCode(kNewLoginMobile, QStringLiteral("3"))));
    ASSERT_TRUE(tap(QStringLiteral("提  交")));
    ASSERT_TRUE(screenAs<CommonCheckCodeViewController>());
    EXPECT_TRUE(screenAs<CommonCheckCodeViewController>()->submitButton()->isBusy());
    tap(QStringLiteral("提  交"));
    ASSERT_TRUE(waitForAnswer(kUpdateInfoPath));
    advance(1.5);
    EXPECT_EQ(requests(kUpdateInfoPath).size(), 1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));

    // Leaving while the code is asked for: nothing shows, the code page
    // does not open over the page the person went to.
    clearFaults();
    advanceSandboxClock(61);
    openPage(withContact(kNewLoginMobile));
    fault(kGetCodePath, QStringLiteral("delay"), {{"delayMs", 1500}});
    ASSERT_TRUE(retypeNumber(QStringLiteral("13912340000")));
    ASSERT_TRUE(tap(QStringLiteral("下一步")));
    goBack();
    forgetProgressHistory();
    letTheNetworkRun(1900);
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    for (const QString& text : progressHistory()) EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

TEST_F(ModifyContactMobileTest, NextTakesNoTapInTheHalfSecondAfterTheChange) {
    openPage(withContact(kChangeableAccount));
    askForCode(kNewLoginMobile);
    submitCode(smsCode(kNewLoginMobile, QStringLiteral("3")));
    // The code page has closed; this page shows until it goes back.
    advance(0.3);
    ASSERT_EQ(topScreen(), m_page.get());
    EXPECT_TRUE(m_page->nextButton()->isBusy());
    tap(QStringLiteral("下一步"));
    letTheNetworkRun(300);
    advance(1);
    EXPECT_EQ(requests(kGetCodePath).size(), 1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10000"));
    EXPECT_EQ(lastToast(), QStringLiteral("修改成功"));
}

TEST_F(ModifyContactMobileTest, EachOpeningStartsFromItsPatient) {
    // Without a patient any number passes the unchanged test, an empty one
    // too; the back-end refuses it.
    openPage({});
    EXPECT_EQ(number(), QString());
    askForCode(QString());
    EXPECT_EQ(lastToast(), QStringLiteral("请输入正确的手机号"));
    goBack();
    // Opened again with a patient: that patient's number.
    openPage(withContact(QStringLiteral("13700001111")));
    EXPECT_EQ(number(), QStringLiteral("13700001111"));
    goBack();
    // And again without one: nothing left of the last visit.
    openPage({});
    EXPECT_EQ(number(), QString());
    // A paste of twelve characters is refused whole; the field holds eleven.
    QApplication::clipboard()->setText(QStringLiteral("139123456789"));
    auto* input = m_page->mobileField()->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(input, &paste);
    EXPECT_EQ(number(), QString());
    ASSERT_TRUE(kit::test::typeText(m_page->mobileField(), QStringLiteral("139123456789")));
    EXPECT_EQ(number(), QStringLiteral("13912345678"));
}

} // namespace
