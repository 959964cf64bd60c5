// Addresses other applications open in this one: in-application links open
// their department's doctor list, payment returns go to the payment centre,
// each by the raw text it came with.

#include "ScreenTest.h"

#include "app/QKClientPayCenter.h"
#include "session/Department.h"
#include "session/OrderInfoManager.h"

namespace {

using OpenedURLTest = apptest::ScreenTest;

// Each case opens its URL from the same start page, then looks at the page on top and at the
// payment centre's record. A URL may lead to one of the two or to neither, never to both.
TEST_F(OpenedURLTest, OpenedURLsAreRoutedOnTheirRawText) {
    using Route = app::QKClientPayCenter::Route;
    struct Case {
        QString url;
        QString opensDept;    // department id opened, or empty
        QString deptName;
        // Kept as an int so that -1 can stand beside the route values.
        int payRoute;         // -1: not handed to the payment centre
    };
    // The in-application scheme, all in lower case. The same link in mixed case goes to the
    // payment centre, so the text must be compared before anything such as QUrl lower-cases the
    // scheme.
    const QString s = "qermotvantorosolmerebrackwell";
    const Case cases[] = {
        {s + "://kvtm/17/%E5%A6%87%E7%A7%91", "17", "妇科", -1},
        {s + "://kvtm/23/%E5%84%BF%E7%A7%91/extra", "23", "儿科", -1},
        {s + "://kvtm/17", "", "", -1},
        {s + "://kvtm", "", "", -1},
        {s + "://other/17/name", "", "", -1},
        {"qermotVantoroSolmereBrackwell://kvtm/17/x", "", "", int(Route::BankCardPlugin)},
        {"qermotVantoroSolmereBrackwell://safepay/?resultStatus%3D9000", "", "", int(Route::WalletResult)},
        {"wx51c7d2e08b4f9a63://pay/?returnKey=&ret=0", "", "", int(Route::MessagingPlatform)},
        {"WX51C7D2E08B4F9A63://pay/?ret=0", "", "", int(Route::BankCardPlugin)},
        {"qermotVantoroSolmereBrackwell://uppayresult?code=success&tn=7", "", "", int(Route::BankCardPlugin)},
    };
    auto* center = app::QKClientPayCenter::sharePayService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Without a fresh start page, the doctor list opened by the second case would still be on
        // top in the third.
        open("S10000");
        center->resetForTesting();
        EXPECT_TRUE(openLink(c.url)) << "every URL is answered YES";
        app::PMViewController* top = topScreen();
        ASSERT_NE(top, nullptr);
        if (c.opensDept.isEmpty()) {
            EXPECT_EQ(top->pageInfo()->ID, "S10000");
        } else {
            EXPECT_EQ(top->pageInfo()->ID, "S10011");
            const QVariantMap p = top->parameters();
            EXPECT_EQ(p.value("deptId").toString(), c.opensDept);
            // The name is the decoded third part of the path; in the second case the trailing
            // "extra" is dropped.
            EXPECT_EQ(p.value("deptName").toString(), c.deptName);
            EXPECT_EQ(p.value("isKSYS"), QVariant(QStringLiteral("0")));
            EXPECT_EQ(p.value("doctorListType"), QVariant(QStringLiteral("2")));
            // Checked apart from the value because toInt would also accept the text "1".
            EXPECT_TRUE(kit::isNumber(p.value("curOrderType")));
            EXPECT_EQ(p.value("curOrderType").toInt(), 1);
            // The link also fills in the shared order, not just the page's parameters.
            auto* order = session::OrderInfoManager::shareManager();
            EXPECT_EQ(order->orderType, 1);
            ASSERT_TRUE(order->selectedDeparment);
            EXPECT_EQ(order->selectedDeparment->ID.toString(), c.opensDept);
        }
        if (c.payRoute < 0) {
            EXPECT_TRUE(center->handled().isEmpty());
        } else {
            ASSERT_EQ(center->handled().size(), 1);
            EXPECT_EQ(int(center->handled().first().route), c.payRoute);
            EXPECT_EQ(center->handled().first().url, c.url) << "the raw text, case kept";
        }
    }
    // Five cases reach the payment centre, but the reset in each round leaves only the last one's
    // record.
    EXPECT_EQ(app::QKClientPayCenter::sharePayService()->handled().size(), 1);
}

} // namespace
