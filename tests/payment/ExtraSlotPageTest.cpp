// S30031 / S30032: the back-end's extra-slot pages, the address they load and
// who gets the login token and the script bridge.

#include "PaymentTesting.h"

#include "booking/JiaHaoViewController.h"
#include "session/UserCenter.h"

#include "kit/ui/WebView.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

class ExtraSlotPageTest : public paytest::PaymentScreenTest {
protected:
    booking::JiaHaoPageViewController* page() const { return screenAs<booking::JiaHaoPageViewController>(); }
    // The value of a script run in the page (as text; empty while none came).
    QString script(const QString& text) {
        if (!page() || !page()->webView()) return {};
        // Shared: an answer after the wait has given up lands here, not on the stack.
        auto answer = std::make_shared<std::optional<QString>>();
        page()->webView()->evaluateScript(text, [answer](const QVariant& v) { *answer = v.toString(); });
        waitUntil([&] { return answer->has_value(); }, 10000);
        return answer->value_or(QString());
    }
    // Waits until the web view's drawn picture shows, inside the box of the
    // page's element `selector`, a pixel of `colour` (text drawn in it). The
    // engine draws apart from the page's scripts: what a script reads may
    // not have reached the view yet, and a screenshot before it shows the
    // screen's background only.
    bool waitUntilDrawn(const QString& selector, const QColor& colour) {
        const QString box = QStringLiteral("(function(){var r=document.querySelector(%1).getBoundingClientRect();"
                                           "return [r.left,r.top,r.width,r.height].join(',');})()")
                                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))
                                         .mid(1)
                                         .chopped(1));
        return waitUntil([&] {
            const QStringList r = script(box).split(u',');
            if (r.size() != 4 || !page()->webView()) return false;
            const QImage shot = page()->webView()->grab().toImage();
            const double scale = shot.devicePixelRatio();
            const QRect area = QRectF(r[0].toDouble() * scale, r[1].toDouble() * scale, r[2].toDouble() * scale,
                                      r[3].toDouble() * scale)
                                   .toAlignedRect()
                                   .intersected(shot.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                        std::abs(c.blue() - colour.blue()) < 24)
                        return true;
                }
            return false;
        }, 20000);
    }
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

TEST_F(ExtraSlotPageTest, TheFormSendsAnApplicationForTheAccountAndTheListShowsItWithItsState) {
    ASSERT_TRUE(signIn());
    const QString base = sandbox().baseURL() + "/pages/jiahao.html";
    open("S30031", {{"url", base + "?to=apply"}, {"teamId", "11"}, {"expertId", "3002"}});
    EXPECT_EQ(title(), "加号申请");
    ASSERT_TRUE(waitUntil([this] { return page()->webView() && page()->webView()->isBridgeInstalled(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return script("document.getElementById('expert').options.length").toInt() > 1; }, 15000));
    EXPECT_TRUE(script("document.body.innerText").contains("高危妊娠专家团队"));
    EXPECT_EQ(script("document.getElementById('expert').value"), "3002") << "the doctor the page came from";
    // Typed as a person types: the count follows.
    const QString type = "var d = document.getElementById('description'); d.value = '孕32周，血糖偏高，想请团队会诊';"
                         "d.dispatchEvent(new Event('input')), 1";
    script(type);
    EXPECT_EQ(script("document.getElementById('count').textContent"), "16/200");
    // The chosen expert and the description in their text colour, not the
    // placeholder's.
    ASSERT_TRUE(waitUntilDrawn("#expert", QColor(0x3d, 0x3d, 0x3d)));
    ASSERT_TRUE(waitUntilDrawn("#description", QColor(0x3d, 0x3d, 0x3d)));
    screenshot("S30031-form");

    // Sent without a description: said, nothing stored.
    script("document.getElementById('description').value = '', 1");
    script("document.getElementById('submit').click(), 1");
    EXPECT_EQ(script("document.getElementById('message').textContent"), "请填写病情简述");
    EXPECT_TRUE(sandbox().control("GET", "/ctl/jiahao").json.toMap().value("applications").toList().isEmpty());
    script(type);
    script("document.getElementById('submit').click(), 1");
    ASSERT_TRUE(waitUntil([&] { return script("document.getElementById('message').textContent") == "申请已提交，请等待团队审核"; }));
    QVariantList stored = sandbox().control("GET", "/ctl/jiahao").json.toMap().value("applications").toList();
    ASSERT_EQ(stored.size(), 1);
    const QVariantMap application = stored.first().toMap();
    EXPECT_EQ(application.value("accountId").toLongLong(), 1);
    EXPECT_EQ(application.value("expertId").toString(), "3002");
    EXPECT_EQ(application.value("teamName").toString(), "高危妊娠");
    EXPECT_EQ(application.value("description").toString(), "孕32周，血糖偏高，想请团队会诊");
    EXPECT_EQ(application.value("state").toString(), "待审核");

    // The page's link to the chosen expert goes through the bridge.
    script("document.getElementById('doctorPage').click(), 1");
    ASSERT_TRUE(waitUntil([this] { return topPageId() == "S30030"; }));
    EXPECT_EQ(topParameters().value("doctorId").toString(), "3002");
    goBack();
    goBack();

    // The team answers; "我的加号申请" lists the application with its state,
    // without the bridge.
    ASSERT_TRUE(sandbox().control("POST", "/ctl/jiahao", QVariantMap{{"id", application.value("id")}, {"state", 1}}).ok());
    open("S30032", {{"url", base + "?to=mine"}});
    EXPECT_EQ(title(), "我的加号申请");
    ASSERT_TRUE(waitUntil([&] { return script("document.body.innerText").contains("孕32周"); }, 20000));
    const QString shown = script("document.body.innerText");
    EXPECT_TRUE(shown.contains("已通过")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("高危妊娠")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("申请页")) << shown.toStdString();
    EXPECT_FALSE(page()->webView()->isBridgeInstalled());
    // The application's state in the colour of a granted one.
    ASSERT_TRUE(waitUntilDrawn(".item .state", QColor(0x2f, 0xb7, 0x9b)));
    screenshot("S30032-list");
}

TEST_F(ExtraSlotPageTest, TheListShowsTwentyApplicationsAtATimeAndLoadsTheRestOnRequest) {
    const QString mine = sandbox().baseURL() + "/pages/jiahao.html?to=mine";
    const QString items = "document.querySelectorAll('.item').length";
    // Twenty-five applications sent by the page itself, five a day (what an
    // account may send); each day's session is a new one.
    for (int day = 0; day < 5; ++day) {
        SCOPED_TRACE(day);
        ASSERT_TRUE(signIn());
        open("S30032", {{"url", mine}});
        ASSERT_TRUE(waitUntil([&] { return script("document.getElementById('items').childElementCount > 0") == "true"; }, 20000));
        // One after another, so that they are stored in this order.
        script(QStringLiteral("window.sent = 0; (function next(i) { if (i === 5) return; ask('/jiahao/apply', {method: 'POST',"
                              " headers: {'Content-Type': 'application/json'}, body: JSON.stringify({teamId: '11',"
                              " expertId: '3002', description: '第%1天第' + i + '次'})}).then(function () { window.sent++;"
                              " next(i + 1); }); })(0); 1")
                   .arg(day));
        ASSERT_TRUE(waitUntil([&] { return script("window.sent") == "5"; }, 20000));
        goBack();
        ASSERT_TRUE(sandbox().control("POST", "/ctl/clock", QVariantMap{{"advanceSeconds", 24 * 3600}}).ok());
    }

    // "我的加号申请" shows the newest twenty, then the rest on "加载更多".
    ASSERT_TRUE(signIn());
    open("S30032", {{"url", mine}});
    ASSERT_TRUE(waitUntil([&] { return script(items) == "20"; }, 20000));
    EXPECT_TRUE(script("document.querySelector('.item').innerText").contains("第4天第4次"));
    ASSERT_EQ(script("document.getElementById('more').className"), "link");
    script("document.getElementById('more').scrollIntoView(false), 1");
    ASSERT_TRUE(waitUntilDrawn("#more", QColor(0xe1, 0x57, 0x85)));
    screenshot("S30032-more");
    // The next page refused once: its message, and "加载更多" asks again.
    fault("/jiahao/mine", "status", {{"status", 500}, {"once", true}});
    script("document.getElementById('more').click(), 1");
    ASSERT_TRUE(waitUntil([&] { return script("document.getElementById('items').innerText").contains("请求失败"); }));
    EXPECT_EQ(script(items), "20");
    ASSERT_EQ(script("document.getElementById('more').className"), "link");
    ASSERT_EQ(script("document.getElementById('more').disabled"), "false");
    script("document.getElementById('more').click(), 1");
    ASSERT_TRUE(waitUntil([&] { return script(items) == "25"; }));
    EXPECT_TRUE(script("document.querySelectorAll('.item')[24].innerText").contains("第0天第0次"));
    EXPECT_EQ(script("document.getElementById('more').className"), "link hidden") << "nothing more to load";
}

} // namespace
