#include "kit/testing/PageServer.h"
#include "kit/testing/Testing.h"
#include "kit/ui/WebView.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace kit;

namespace {

using kit::test::PageServer;

struct Loads : WebViewDelegate {
    int finished = 0, failed = 0;
    void webViewDidFinishLoad(WebView*) override { ++finished; }
    void webViewDidFailLoad(WebView*, const QString&) override { ++failed; }
};

// The page's answer to `script`, as text.
QString scriptAnswer(WebView& web, const QString& script) {
    QString value;
    bool answered = false;
    web.evaluateScript(script, [&](const QVariant& v) {
        value = v.toString();
        answered = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return answered; }, 10000));
    return value;
}

// Loads `url` in `web` (whose delegate is `loads`) and waits for that load.
bool loadAndWait(WebView& web, Loads& loads, const QUrl& url) {
    const int before = loads.finished;
    web.loadUrl(url);
    return test::waitUntil([&] { return loads.finished > before; }, 30000);
}

// The app's own scheme, known before the first web view of the run.
const bool kOwnScheme = (WebView::setOwnSchemes({QStringLiteral("KitLink")}), true);

struct OwnLinks : Loads {
    QList<QUrl> asked;
    bool webViewShouldStartLoad(WebView*, const QUrl& url, NavigationType) override {
        asked << url;
        return true;
    }
};

const QByteArray kCaller =
    "<html><head><title>医生</title></head><body><p>doctor</p><script>"
    "var t=setInterval(function(){if(window.AppBridge){clearInterval(t);"
    "AppBridge.goDoctorPage('123');AppBridge.deleteLater&&AppBridge.deleteLater();}},20);"
    "</script></body></html>";

} // namespace

class RecordingBridge : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    bool onMainThread = true;
public slots:
    void goDoctorPage(const QString& id) {
        calls << id;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
};

TEST(WebView, PageScriptReachesTheBridgeOnAllowedPagesOnly) {
    PageServer server;
    server.pages.insert(QStringLiteral("/allowed"), kCaller);
    server.pages.insert(QStringLiteral("/other"), kCaller);
    RecordingBridge bridge;
    Loads loads;
    WebView web(QRectF(0, 0, 320, 480));
    web.setDelegate(&loads);
    web.show();
    web.installBridge(QStringLiteral("AppBridge"), &bridge);
    web.setBridgeAllowed([](const QUrl& url) { return url.path() == QLatin1String("/allowed"); });

    web.loadUrl(server.url(QStringLiteral("/allowed")));
    ASSERT_TRUE(test::waitUntil([&] { return !bridge.calls.isEmpty(); }, 30000));
    EXPECT_EQ(bridge.calls, QStringList{QStringLiteral("123")});
    EXPECT_TRUE(bridge.onMainThread);
    EXPECT_TRUE(web.isBridgeInstalled());
    EXPECT_EQ(loads.finished, 1);
    EXPECT_EQ(web.title(), QStringLiteral("医生"));
    EXPECT_TRUE(test::waitUntil([&] { return web.contentHeight() > 0; }, 10000));

    // A page the predicate refuses: no bridge and no channel to reach it.
    web.loadUrl(server.url(QStringLiteral("/other")));
    ASSERT_TRUE(test::waitUntil([&] { return loads.finished == 2; }, 30000));
    EXPECT_FALSE(web.isBridgeInstalled());
    QVariant seen;
    bool answered = false;
    web.evaluateScript(QStringLiteral("typeof window.AppBridge + ',' + typeof (window.qt && qt.webChannelTransport)"),
                       [&](const QVariant& v) {
                           seen = v;
                           answered = true;
                       });
    ASSERT_TRUE(test::waitUntil([&] { return answered; }, 10000));
    EXPECT_EQ(seen.toString(), QStringLiteral("undefined,undefined"));
    EXPECT_EQ(bridge.calls.size(), 1);
    // Back on the allowed page, the bridge comes again with the finished load.
    ASSERT_TRUE(web.canGoBack());
    web.goBack();
    ASSERT_TRUE(test::waitUntil([&] { return bridge.calls.size() == 2; }, 30000));
    EXPECT_EQ(web.url().path(), QStringLiteral("/allowed"));
    EXPECT_EQ(loads.finished, 3);
}

TEST(WebView, MarkupScriptsFailuresAndRefusedSchemes) {
    Loads loads;
    WebView web(QRectF(0, 0, 320, 200));
    web.setDelegate(&loads);
    web.show();
    web.loadHtml(QStringLiteral("<html><head><title>须知</title></head><body>就诊须知</body></html>"));
    ASSERT_TRUE(test::waitUntil([&] { return loads.finished == 1; }, 30000));
    QVariant title, thrown = 1;
    int answers = 0;
    web.evaluateScript(QStringLiteral("document.title"), [&](const QVariant& v) { title = v; ++answers; });
    web.evaluateScript(QStringLiteral("null.x"), [&](const QVariant& v) { thrown = v; ++answers; });
    ASSERT_TRUE(test::waitUntil([&] { return answers == 2; }, 10000));
    EXPECT_EQ(title.toString(), QStringLiteral("须知"));
    EXPECT_FALSE(thrown.isValid());
    // Markup on an allowed base gets the bridge too.
    RecordingBridge bridge;
    web.installBridge(QStringLiteral("AppBridge"), &bridge);
    web.setBridgeAllowed([](const QUrl& url) { return url.host() == QLatin1String("app.test"); });
    web.loadHtml(QString::fromUtf8(kCaller), QUrl(QStringLiteral("http://app.test/intro")));
    ASSERT_TRUE(test::waitUntil([&] { return !bridge.calls.isEmpty(); }, 30000));
    web.loadHtml(QString::fromUtf8(kCaller));   // no base: no bridge
    ASSERT_TRUE(test::waitUntil([&] { return loads.finished == 3; }, 30000));
    EXPECT_FALSE(web.isBridgeInstalled());
    // Only web addresses load.
    web.loadUrl(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(loads.failed, 1);
    // A server that is not there fails the load.
    web.loadUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    ASSERT_TRUE(test::waitUntil([&] { return loads.failed == 2; }, 30000));
}

TEST(WebView, ADelegateThatHasEndedIsToldNothing) {
    // A screen can end while its page is still loading; the page's late
    // notices then find no delegate.
    WebView web(QRectF(0, 0, 320, 200));
    auto gone = std::make_unique<Loads>();
    web.setDelegate(gone.get());
    EXPECT_EQ(web.delegate(), gone.get());
    gone.reset();
    EXPECT_EQ(web.delegate(), nullptr);
    web.loadUrl(QUrl(QStringLiteral("file:///etc/passwd")));   // fails at once, to nobody
    // A delegate set afterwards is told again.
    Loads later;
    web.setDelegate(&later);
    web.loadUrl(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(later.failed, 1);
    web.setDelegate(nullptr);
    EXPECT_EQ(web.delegate(), nullptr);
}

TEST(WebView, AViewGoingAwayAnswersNoPendingScript) {
    // The page answers what is still pending as it is destroyed, which
    // happens inside the view's destructor: nobody hears of it.
    Loads loads;
    auto web = std::make_unique<WebView>(QRectF(0, 0, 320, 200));
    web->setDelegate(&loads);
    web->show();
    web->loadHtml(QStringLiteral("<html><body>x</body></html>"));
    ASSERT_TRUE(test::waitUntil([&] { return loads.finished == 1; }, 30000));
    int answers = 0;
    for (int i = 0; i < 5; ++i)
        web->evaluateScript(QStringLiteral("document.body.innerText"), [&](const QVariant&) { ++answers; });
    web.reset();
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(answers, 0);
}

TEST(WebView, ALetGoPageComesBackWithTheNextLoadWithItsBridgeAndTheCookiesOfEarlierPages) {
    PageServer server;
    server.pages.insert(QStringLiteral("/set"), "<html><body><script>document.cookie='visit=1; max-age=3600';"
                                                "</script></body></html>");
    server.pages.insert(QStringLiteral("/read"), "<html><body>read</body></html>");
    server.pages.insert(QStringLiteral("/allowed"), kCaller);
    auto cookieOf = [](WebView& web) { return scriptAnswer(web, QStringLiteral("document.cookie")); };
    const int before = WebView::liveEngines();
    {
        Loads loads;
        WebView web(QRectF(0, 0, 320, 200));
        web.setDelegate(&loads);
        ASSERT_TRUE(loadAndWait(web, loads, server.url(QStringLiteral("/set"))));
        EXPECT_EQ(cookieOf(web), QStringLiteral("visit=1"));
    }
    // The last page gone, the engine lets go of the profile the pages shared.
    EXPECT_EQ(WebView::liveEngines(), before);
    test::advance(10);

    Loads loads;
    RecordingBridge bridge;
    WebView web(QRectF(0, 0, 320, 480));
    web.setDelegate(&loads);
    web.installBridge(QStringLiteral("AppBridge"), &bridge);
    web.loadUrl(server.url(QStringLiteral("/read")));
    ASSERT_TRUE(test::waitUntil([&] { return loads.finished == 1; }, 30000));
    EXPECT_EQ(cookieOf(web), QStringLiteral("visit=1"));

    // The page let go: the view stays, blank, with no page to ask.
    web.releaseEngine();
    EXPECT_EQ(web.engineView(), nullptr);
    EXPECT_EQ(WebView::liveEngines(), before);
    EXPECT_TRUE(web.url().isEmpty());
    EXPECT_FALSE(web.isBridgeInstalled());
    bool answered = false;
    QVariant value = 1;
    web.evaluateScript(QStringLiteral("1+1"), [&](const QVariant& v) {
        value = v;
        answered = true;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(value.isValid());
    test::advance(10);

    // The next load makes a page again, and the bridge comes with it.
    web.loadUrl(server.url(QStringLiteral("/allowed")));
    ASSERT_NE(web.engineView(), nullptr);
    EXPECT_EQ(WebView::liveEngines(), before + 1);
    ASSERT_TRUE(test::waitUntil([&] { return !bridge.calls.isEmpty(); }, 30000));
    EXPECT_EQ(bridge.calls, QStringList{QStringLiteral("123")});
    EXPECT_EQ(cookieOf(web), QStringLiteral("visit=1"));
}

// What pages kept is cleared (an account's session ended): a page made from
// then on, in a view made before or after, reads neither the cookies nor the
// storage of the pages before; the page showing then is left as it is.
TEST(WebView, ClearedWebDataIsReadByNoLaterPage) {
    PageServer server;
    server.pages.insert(QStringLiteral("/set"), "<html><body><script>document.cookie='session=a; max-age=3600';"
                                                "localStorage.setItem('who','a');</script></body></html>");
    server.pages.insert(QStringLiteral("/read"), "<html><body>read</body></html>");
    // Pages of earlier tests may have left cookies of their own.
    const QString kept = QStringLiteral("(document.cookie.indexOf('session=a') >= 0) + '|' + localStorage.getItem('who')");
    const int before = WebView::liveEngines();
    Loads loads, otherLoads, freshLoads;
    WebView pooled(QRectF(0, 0, 320, 200)), other(QRectF(0, 0, 320, 200));
    pooled.setDelegate(&loads);
    other.setDelegate(&otherLoads);
    ASSERT_TRUE(loadAndWait(pooled, loads, server.url(QStringLiteral("/set"))));
    ASSERT_EQ(scriptAnswer(pooled, kept), QStringLiteral("true|a"));
    ASSERT_TRUE(loadAndWait(other, otherLoads, server.url(QStringLiteral("/read"))));
    ASSERT_EQ(scriptAnswer(other, kept), QStringLiteral("true|a"));

    WebView::clearWebData();
    // The page showing is left alone until its view loads again.
    EXPECT_NE(pooled.engineView(), nullptr);
    ASSERT_TRUE(loadAndWait(pooled, loads, server.url(QStringLiteral("/read"))));
    EXPECT_EQ(scriptAnswer(pooled, kept), QStringLiteral("false|null"));
    WebView fresh(QRectF(0, 0, 320, 200));
    fresh.setDelegate(&freshLoads);
    ASSERT_TRUE(loadAndWait(fresh, freshLoads, server.url(QStringLiteral("/read"))));
    EXPECT_EQ(scriptAnswer(fresh, kept), QStringLiteral("false|null"));
    // The view still on the page made before goes with it, and its profile too.
    other.releaseEngine();
    EXPECT_EQ(WebView::liveEngines(), before + 2);
}

#include "WebViewTest.moc"

TEST(WebView, LinksToTheAppsOwnSchemeReachTheDelegateAndLoadNothing) {
    ASSERT_TRUE(kOwnScheme);
    PageServer server;
    server.pages.insert(QStringLiteral("/links"),
                        "<html><body><a id='own' href='kitlink://kvtm/17/%E5%A6%87%E7%A7%91'>own</a>"
                        "<a id='other' href='elsewhere://x'>other</a>"
                        "<img src='kitlink://picture/1'></body></html>");
    OwnLinks links;
    WebView web(QRectF(0, 0, 320, 200));
    web.setDelegate(&links);
    web.show();
    web.loadUrl(server.url(QStringLiteral("/links")));
    ASSERT_TRUE(test::waitUntil([&] { return links.finished == 1; }, 30000));
    const QUrl page = web.url();
    links.asked.clear();
    web.evaluateScript(QStringLiteral("document.getElementById('own').click()"));
    ASSERT_TRUE(test::waitUntil([&] { return !links.asked.isEmpty(); }, 10000));
    EXPECT_EQ(links.asked.first().toString(QUrl::FullyEncoded), QStringLiteral("kitlink://kvtm/17/%E5%A6%87%E7%A7%91"));
    // Another scheme is not asked about; neither loads.
    web.evaluateScript(QStringLiteral("document.getElementById('other').click()"));
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(links.asked.size(), 1);
    EXPECT_EQ(web.url(), page);
    EXPECT_EQ(links.finished, 1);
}
