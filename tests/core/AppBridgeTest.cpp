// The script bridge from real pages in the web engine: the calls open their
// pages, and pages from other hosts never get the bridge.

#include "RouterFixture.h"

#include "app/AppBridge.h"

#include "kit/ui/WebView.h"

#include "kit/testing/PageServer.h"

namespace {

using kit::test::PageServer;

struct Loads : kit::WebViewDelegate {
    int finished = 0;
    void webViewDidFinishLoad(kit::WebView*) override { ++finished; }
};

const QByteArray kPage = "<html><head><title>专家团队</title></head><body><p>team</p></body></html>";

} // namespace

class AppBridgeTest : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        server.pages.insert("/team", kPage);
        server.pages.insert("/other", kPage);
        web = new kit::WebView(QRectF(0, 64, 320, 504), screen("P1")->view());
        web->setDelegate(&loads);
        app::AppBridge::install(web);
    }
    void TearDown() override {
        delete web;
        RouterFixture::TearDown();
    }
    bool load(const QUrl& url) {
        const int before = loads.finished;
        web->loadUrl(url);
        return kit::test::waitUntil([&] { return loads.finished > before; }, 30000);
    }
    QVariant run(const QString& script) {
        QVariant result;
        bool done = false;
        web->evaluateScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        kit::test::waitUntil([&] { return done; }, 10000);
        return result;
    }
    bool bridgeVisible() {
        kit::test::waitUntil([&] { return run("typeof window.AppBridge").toString() != "undefined"; }, 5000);
        return run("typeof window.AppBridge").toString() == "object";
    }

    PageServer server;
    Loads loads;
    kit::WebView* web = nullptr;
};

TEST_F(AppBridgeTest, BackEndPageOpensTheDoctorAndAddPatientPages) {
    ASSERT_TRUE(load(server.urlOnHost("127.0.0.1", "/team")));
    ASSERT_TRUE(bridgeVisible());
    EXPECT_TRUE(web->isBridgeInstalled());

    // No doctor id: nothing; then the add-patient page, so the order shows.
    run("AppBridge.goDoctorPage(); AppBridge.goAddContantPage();");
    ASSERT_TRUE(kit::test::waitUntil([&] { return top() == "S10023"; }, 10000));
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "S10023"}));
    EXPECT_TRUE(screen("S10023")->parameters().isEmpty());
    kit::test::advance(1);
    // Back on the page's screen, which asks for the next opening.
    pm->gotoBackPage();
    kit::test::advance(1);
    ASSERT_EQ(top(), "P1");

    run("AppBridge.goDoctorPage('D42'); AppBridge.noSuchCall && AppBridge.noSuchCall();");
    ASSERT_TRUE(kit::test::waitUntil([&] { return top() == "S30030"; }, 10000));
    const QVariantMap params = screen("S30030")->parameters();
    EXPECT_EQ(params.value("doctorId").toString(), "D42");
    EXPECT_TRUE(kit::isNumber(params.value("curOrderType")));
    EXPECT_EQ(params.value("curOrderType").toInt(), 1);
    EXPECT_TRUE(kit::isNumber(params.value("doctorListType")));
    EXPECT_EQ(params.value("doctorListType").toInt(), 2);
}

TEST_F(AppBridgeTest, APageOfAScreenNoLongerOnTopOpensNothing) {
    ASSERT_TRUE(load(server.urlOnHost("127.0.0.1", "/team")));
    ASSERT_TRUE(bridgeVisible());
    // The person moved on; the page, still loaded below, calls late.
    pm->gotoPage("P2");
    kit::test::advance(1);
    ASSERT_EQ(top(), "P2");
    run("AppBridge.goAddContantPage(); AppBridge.goDoctorPage('D42');");
    kit::test::waitUntil([] { return false; }, 300);
    kit::test::advance(1);
    EXPECT_EQ(top(), "P2");
    EXPECT_EQ(stackOf("one"), QStringList({"P1", "P2"}));
}

TEST_F(AppBridgeTest, PagesOfOtherHostsGetNoBridgeAndAReloadOnTheBackEndGetsItAgain) {
    // The same server under another host name is another site.
    ASSERT_TRUE(load(server.urlOnHost("localhost", "/other")));
    kit::test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(web->isBridgeInstalled());
    EXPECT_EQ(run("typeof window.AppBridge").toString(), "undefined");
    EXPECT_EQ(run("typeof qt").toString(), "undefined");

    ASSERT_TRUE(load(server.urlOnHost("127.0.0.1", "/team")));
    EXPECT_TRUE(bridgeVisible());
    ASSERT_TRUE(load(server.urlOnHost("127.0.0.1", "/other")));
    EXPECT_TRUE(bridgeVisible()) << "installed again after each load";

    // A page of another host reached from a back-end page has no way in.
    const QUrl foreign = server.urlOnHost("localhost", "/other");
    const int before = loads.finished;
    run(QStringLiteral("location.href = '%1';").arg(foreign.toString()));
    ASSERT_TRUE(kit::test::waitUntil([&] { return loads.finished > before; }, 30000));
    EXPECT_EQ(web->url().host(), "localhost");
    EXPECT_EQ(run("typeof window.AppBridge").toString(), "undefined");
    EXPECT_EQ(run("typeof qt").toString(), "undefined");
    // And a call that reaches the bridge while such a page shows is refused.
    auto* bridge = web->findChild<app::AppBridge*>();
    ASSERT_NE(bridge, nullptr);
    bridge->goAddContantPage();
    bridge->goDoctorPage(QStringLiteral("D1"));
    kit::test::advance(1);
    EXPECT_EQ(top(), "P1");

    // Hosts the settings add are the back-end's too.
    kit::Settings::set("webHosts", "localhost, cdn.example.org");
    EXPECT_EQ(app::AppBridge::backEndHosts(), QStringList({"127.0.0.1", "localhost", "cdn.example.org"}));
    ASSERT_TRUE(load(server.urlOnHost("localhost", "/other")));
    EXPECT_TRUE(bridgeVisible());
}
