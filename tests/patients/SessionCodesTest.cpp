// Not signed in (-2) and signed in elsewhere (-6) on each patient request:
// the account is signed out, the sign-in page opens and the page goes no
// further. And quick second taps while a request is under way.

#include "PatientsFixture.h"

#include "patients/ContDetailViewController.h"
#include "patients/VerifyNameAndCarNoViewController.h"

#include <functional>

using namespace patientstest;

namespace {
// Makes one chosen request fail with a session code and checks that the page which sent it does
// not go on. Each step pairs a request path with the actions that lead to it; the loop signs in,
// sets the fault, runs the actions, and then watches for the sign-in page S10017 and for success
// messages that must not appear. The contacts passed to the pages share the same made-up values
// and differ in ID only. A second test delays the answers of the check and the default button and
// counts the requests two taps cause.
session::ContactPtr sessionPatient(const char* id) {
    auto contact = std::make_shared<session::Contact>();
    contact->ID = QString::fromLatin1(id);
    contact->name = QStringLiteral("周敏");
    contact->sex = 2;
    contact->birthday = QStringLiteral("1988-10-09");
    contact->age = 38;
    return contact;
}
} // namespace

class SessionCodesTest : public PatientsTest {};

TEST_F(SessionCodesTest, EachRequestSignsOutAndOpensSignInWithoutGoingOn) {
    // The path names the request to be failed, and act runs everything needed to cause it,
    // including earlier requests that succeed.
    struct Step {
        const char* what;
        QString path;
        std::function<void()> act;
    };
    const QList<Step> steps = {
        {"list", QStringLiteral("/patient/list.json"),
         [this] { open(QStringLiteral("S30004"), {{QStringLiteral("selectMode"), false}}); }},
        {"detail", QStringLiteral("/patient/getpatientbyid.json"),
         [this] {
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(sessionPatient("3001"))}});
         }},
        {"default", QStringLiteral("/patient/update.json"),
         [this] {
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(sessionPatient("3001"))}});
             // Lets the detail finish loading before the tap, so that the update is the request
             // that meets the fault with no load still under way.
             waitForAnswer(QStringLiteral("/patient/getpatientbyid.json"), sent(QStringLiteral("/patient/getpatientbyid.json")));
             tap(QStringLiteral("设为默认就诊人"));
         }},
        {"delete", QStringLiteral("/patient/delete.json"),
         [this] {
             open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(sessionPatient("3002"))}});
             tap(QStringLiteral("删除"));
             // The first tap only opens the question; the button of the same name in the alert
             // sends the request.
             pressAlertButton(QStringLiteral("删除"));
         }},
        {"card", QStringLiteral("/card/add.json"),
         [this] {
             open(QStringLiteral("S30023"), {{QStringLiteral("contact"), kit::wrap(sessionPatient("3001"))}});
             type(QStringLiteral("请输入就诊卡号"), QStringLiteral("Z1"));
             tap(QStringLiteral("保存"));
         }},
        {"check", QStringLiteral("/card/verify.json"),
         [this] {
             open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("排队候诊")},
                                                {QStringLiteral("nextPageId"), QStringLiteral("S40004")}});
             // The card number comes from a request of its own, and the check needs it in the
             // field before 确定 is tapped.
             waitForField(QStringLiteral("请输入就诊卡号"), QStringLiteral("H3002"));
             tap(QStringLiteral("确定"));
         }},
    };
    // Two codes times six steps make twelve rounds, each with its own sign-in.
    for (const QString& code : {QStringLiteral("-2"), QStringLiteral("-6")}) {
        for (const Step& s : steps) {
            SCOPED_TRACE((code + QLatin1Char(' ') + QLatin1String(s.what)).toStdString());
            // Signing in again is needed each time, because the round before ended signed out.
            ASSERT_TRUE(signInAs(smallAccount()));
            ui::MixProgressHUD::clearRecords();
            const int before = sent(s.path);
            // Set before the actions, as the list and the detail send their request as soon as
            // they open.
            fault(s.path, QStringLiteral("code"), {{QStringLiteral("code"), code}, {QStringLiteral("once"), true}});
            s.act();
            // Makes sure the faulted request went out; without it the sign-in page could be waited
            // for in vain when a step never got that far.
            ASSERT_TRUE(kit::test::waitUntil([&] { return sent(s.path) > before; }, 15000));
            // The router's steps wait for each screen to appear, on the app's clock.
            ASSERT_TRUE(kit::test::waitUntil([&] {
                advance(0.1);
                return topPageId() == QStringLiteral("S10017");
            }, 3000));
            // Gives a delayed move or message of the old page time to show itself; the sign-in
            // page must still be on top afterwards.
            advance(1.5);
            EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
            EXPECT_EQ(topPageId(), QStringLiteral("S10017"));
            // These are the texts a page would show had it taken the reply for a success.
            for (const char* success : {"设置默认就诊人成功", "就诊人信息删除成功", "添加成功"})
                EXPECT_FALSE(shown(QString::fromUtf8(success))) << success;
            // Only -6 brings an alert. It is closed here so that it does not lie over the pages of
            // the next round.
            if (code == QStringLiteral("-6")) {
                EXPECT_TRUE(alertText().contains(QStringLiteral("你的账号已经在其他设备登录")));
                EXPECT_TRUE(pressAlertButton(QStringLiteral("好")));
            }
            // Drops a fault that might be left, so that the next round meets only its own.
            clearFaults();
        }
    }
}

TEST_F(SessionCodesTest, QuickSecondTapsWhileARequestRunsSendNothingMore) {
    ASSERT_TRUE(signInAs(smallAccount()));
    // The check.
    open(QStringLiteral("S300111"), {{QStringLiteral("fromPageName"), QStringLiteral("排队候诊")},
                                     {QStringLiteral("nextPageId"), QStringLiteral("S40004")}});
    // Without the number in the field the first tap might send nothing, and the count below would
    // prove nothing about the second.
    ASSERT_TRUE(waitForField(QStringLiteral("请输入就诊卡号"), QStringLiteral("H3002")));
    // For 300 ms the first request stays open, and the second tap falls into that time.
    fault(QStringLiteral("/card/verify.json"), QStringLiteral("delay"),
          {{QStringLiteral("delayMs"), 300}, {QStringLiteral("once"), true}});
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(tap(QStringLiteral("确定")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return topPageId() == QStringLiteral("S40004"); }, 15000));
    EXPECT_EQ(sent(QStringLiteral("/card/verify.json")), 1);
    // The default button.
    open(QStringLiteral("S30005"), {{QStringLiteral("contact"), kit::wrap(sessionPatient("3001"))}});
    // The detail has to be loaded first, so that both taps meet a page whose only open request is
    // the update.
    ASSERT_TRUE(waitForAnswer(QStringLiteral("/patient/getpatientbyid.json")));
    fault(QStringLiteral("/patient/update.json"), QStringLiteral("delay"),
          {{QStringLiteral("delayMs"), 300}, {QStringLiteral("once"), true}});
    ASSERT_TRUE(tap(QStringLiteral("设为默认就诊人")));
    ASSERT_TRUE(tap(QStringLiteral("设为默认就诊人")));
    ASSERT_TRUE(kit::test::waitUntil([&] { return shown(QStringLiteral("设置默认就诊人成功")); }, 15000));
    EXPECT_EQ(sent(QStringLiteral("/patient/update.json")), 1);
}
