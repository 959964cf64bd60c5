// S30031 / S30032: the back-end's extra-slot pages, the address they load and
// who gets the login token and the script bridge.

#include "PaymentTesting.h"

#include "booking/JiaHaoViewController.h"
#include "session/UserCenter.h"

#include "kit/ui/WebView.h"

#include <QUrlQuery>

namespace {

class ExtraSlotPageTest : public paytest::PaymentScreenTest {
protected:
    booking::JiaHaoPageViewController* page() const { return screenAs<booking::JiaHaoPageViewController>(); }
};

TEST_F(ExtraSlotPageTest, TheAddressKeepsItsHeadEncodesItsTargetAndGivesTheTokenOnlyToTheBackEnd) {
    ASSERT_TRUE(signIn());
    const QString token = session::UserCenter::shareCenter().authToken();
    ASSERT_FALSE(token.isEmpty());
    const QString base = sandbox().baseURL();
    struct Case {
        QString page;
        QVariantMap params;
        QString start;      // what the address begins with, empty: nothing loads
        bool token;
    };
    const Case cases[] = {
        {"S30031", {{"url", base + "/pages/jiahao.html?to=apply"}, {"teamId", "12"}, {"expertId", "D7"}},
         base + "/pages/jiahao.html?to=apply%3FteamId%3D12%26intentExpertId%3DD7&hospitalId=", true},
        // Missing values are empty, never a placeholder text.
        {"S30031", {{"url", base + "/pages/jiahao.html?to=apply"}},
         base + "/pages/jiahao.html?to=apply%3FteamId%3D%26intentExpertId%3D&hospitalId=", true},
        // The part between two "to=" is dropped.
        {"S30032", {{"url", base + "/pages/jiahao.html?to=mine&x=1to=list"}}, base + "/pages/jiahao.html?to=list&hospitalId=", true},
        // Another host gets no token.
        {"S30032", {{"url", "https://elsewhere.example/p?to=mine"}}, "https://elsewhere.example/p?to=mine&hospitalId=", false},
        {"S30032", {{"url", "http://elsewhere.example/p?to=mine"}}, "http://elsewhere.example/p?to=mine&hospitalId=", false},
        {"S30031", {{"url", base + "/pages/jiahao.html"}}, "", false},
        {"S30031", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.value("url").toString().toStdString());
        open(c.page, c.params);
        ASSERT_NE(page(), nullptr);
        const QString address = page()->pageAddress();
        if (c.start.isEmpty()) {
            EXPECT_TRUE(address.isEmpty()) << address.toStdString();
        } else {
            EXPECT_TRUE(address.startsWith(c.start)) << address.toStdString();
            EXPECT_TRUE(address.endsWith("&needLogin=false"));
            EXPECT_TRUE(address.contains("&appid=u_xtr_hxzwzza_neenjxrz&"));
            EXPECT_EQ(address.contains("&token=" + QUrl::toPercentEncoding(token) + "&"), c.token);
            EXPECT_FALSE(address.contains("(null)"));
        }
        goBack();
    }
}

TEST_F(ExtraSlotPageTest, TheFormLoadsWithTheBridgeAndTheListWithout) {
    ASSERT_TRUE(signIn());
    const QString url = sandbox().baseURL() + "/pages/jiahao.html?to=apply";
    open("S30031", {{"url", url}, {"teamId", "3"}, {"expertId", "1001"}});
    EXPECT_EQ(title(), "加号申请");
    ASSERT_TRUE(waitUntil([this] { return page()->webView() && page()->webView()->isBridgeInstalled(); }, 20000));
    // The engine's output does not reach an offscreen screenshot: the page is read.
    QString shown;
    page()->webView()->evaluateScript("document.body.innerText", [&](const QVariant& v) { shown = v.toString(); });
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains("专家团队加号申请"));
    EXPECT_TRUE(shown.contains("apply?teamId=3&intentExpertId=1001")) << shown.toStdString();
    screenshot("S30031-form");
    goBack();
    open("S30032", {{"url", url}});
    EXPECT_EQ(title(), "我的加号申请");
    ASSERT_TRUE(waitUntil([this] { return page()->webView() && !page()->webView()->isLoading()
                                          && page()->webView()->url().path() == "/pages/jiahao.html"; }, 20000));
    EXPECT_FALSE(page()->webView()->isBridgeInstalled());
}

} // namespace
