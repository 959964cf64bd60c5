// The health-news pages against the sandbox: the list in pages with its
// loading row, an article, the web form and the common-problems page, with
// the back-end failing in each way it can.

#include "ScreenTest.h"

#include "home/Article.h"
#include "home/NewsCell.h"
#include "home/NewsDetailViewController.h"
#include "home/NewsHTMLViewController.h"
#include "home/NewsViewController.h"
#include "home/ReportWenTiViewController.h"

#include "app/PageManager.h"
#include "net/List.h"

#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

#include <QSet>

using namespace home;

namespace {

const QString kList = QStringLiteral("/external/news/articleList.json");
const QString kArticle = QStringLiteral("/external/news/article.json");
const QString kRoute = QStringLiteral("/common/route.json");
const QString kPageAddress = QStringLiteral("/common/hospitalarticle/geturl.json");

// A way the back-end fails (a sandbox fault) and the message it brings.
struct Failure {
    const char* kind;
    QVariantMap more;
    const char* message;   // nullptr: none
};

// The failures of the connection itself, each shown as "请求失败". A test
// clears them before its next case.
QList<Failure> transportFailures() {
    return {
        {"status", {{"status", 500}}, "请求失败"},
        {"unparsable", {}, "请求失败"},
        // Until cleared: the network stack may send a dropped request once more.
        {"drop", {}, "请求失败"},
    };
}

class NewsTest : public apptest::ScreenTest {
protected:
    NewsViewController* list() const { return screenAs<NewsViewController>(); }

    // The body the app sent with the n-th request to `path` (from 0).
    QVariantMap sentBody(const QString& path, int n) const {
        const QVariantMap entry = requests(path).value(n).toMap();
        const auto body = kit::json::parse(entry.value("body").toString().toUtf8());
        return body ? body->toMap() : QVariantMap();
    }
    QVariantMap sentTypes(const QString& path, int n) const {
        return requests(path).value(n).toMap().value("bodyTypes").toMap();
    }

    QStringList shownArticleIds() const {
        QStringList ids;
        if (!list() || !list()->articleList()) return ids;
        for (const QVariant& v : list()->articleList()->items.toList())
            ids << kit::unwrap<Article>(v)->ID;
        return ids;
    }

    // Brings the loading row into view, which asks for the next page.
    void scrollToLoadingRow() {
        ASSERT_NE(table(), nullptr);
        scrollTo(table()->numberOfSections() - 1);
    }

    void openFirstPage() {
        open("S10034");
        ASSERT_TRUE(waitForAnswer(kList));
        ASSERT_EQ(list()->articleList()->items.toList().size(), 20);
    }
};

TEST_F(NewsTest, ListLoadsTwentyAtATimeAndAnArticleOpensWithItsWholeText) {
    open("S10034");
    EXPECT_EQ(title(), "健康资讯");
    EXPECT_EQ(progressText(), "") << "the spinner shows without text";
    EXPECT_TRUE(progressShows());
    ASSERT_TRUE(waitForAnswer(kList));
    EXPECT_FALSE(progressShows());

    // The first page asks with texts, later pages with numbers.
    EXPECT_EQ(sentBody(kList, 0), QVariantMap({{"pageNo", "1"}, {"pageSize", "20"}}));
    EXPECT_EQ(sentTypes(kList, 0), QVariantMap({{"pageNo", "string"}, {"pageSize", "string"}}));
    EXPECT_EQ(table()->numberOfSections(), 21) << "20 cards and the loading row";
    EXPECT_EQ(table()->rectForRow({0, 0}).height(), 103);
    EXPECT_EQ(table()->rectForHeader(1).height(), 10);
    EXPECT_EQ(table()->frame(), QRectF(10, 74, 300, 568 - 74));
    EXPECT_TRUE(seesText("儿童口腔：常见误区（25）"));
    EXPECT_TRUE(seesText("长出第一颗牙就要开始刷牙，三岁后每半年检查一次牙齿。"));
    screenshot("S10034-list");

    scrollToLoadingRow();
    ASSERT_TRUE(waitForAnswer(kList, 2));
    EXPECT_EQ(sentBody(kList, 1), QVariantMap({{"pageNo", 2}, {"pageSize", 20}}));
    EXPECT_EQ(sentTypes(kList, 1), QVariantMap({{"pageNo", "number"}, {"pageSize", "number"}}));
    EXPECT_EQ(shownArticleIds().size(), 40);
    EXPECT_EQ(table()->numberOfSections(), 41);

    table()->scrollToTop(false);
    ASSERT_TRUE(tap("孕期睡眠：专家建议（25）"));
    advance(1);
    EXPECT_EQ(topPageId(), "S10035");
    ASSERT_TRUE(waitForAnswer(kArticle));
    EXPECT_EQ(sentBody(kArticle, 0), QVariantMap({{"articleId", "A0299"}}));
    auto* page = screenAs<NewsDetailViewController>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->curArticle(), nullptr);
    EXPECT_TRUE(page->curArticle()->content.contains("第 299 篇"));
    EXPECT_EQ(title(), "健康资讯");
    EXPECT_EQ(page->tableView()->numberOfSections(), 1);
    auto* cell = qobject_cast<NewsCell*>(page->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLab()->text(), "孕期睡眠：专家建议（25）");
    EXPECT_EQ(cell->contentLab()->text(), page->curArticle()->content);
    EXPECT_FALSE(cell->bar()->isVisible());
    screenshot("S10035-article");

    // Back to the list: nothing is asked again and the 40 stay.
    goBack();
    EXPECT_EQ(topPageId(), "S10034");
    EXPECT_EQ(requests(kList).size(), 2);
    EXPECT_EQ(shownArticleIds().size(), 40);
    // The article page asks for its article every time it appears.
    goBack();
    open("S10035", {{"article", kit::wrap(page->curArticle())}});
    ASSERT_TRUE(waitForAnswer(kArticle, 2));
    // A fresh opening of the list starts again from page 1.
    open("S10034");
    ASSERT_TRUE(waitForAnswer(kList, 3));
    EXPECT_EQ(sentBody(kList, 2).value("pageNo"), "1");
    EXPECT_EQ(shownArticleIds().size(), 20);
}

TEST_F(NewsTest, PagingStopsAfterTheLastPageWithEveryArticleOnce) {
    openFirstPage();
    for (int page = 2; page <= 15; ++page) {
        SCOPED_TRACE(page);
        scrollToLoadingRow();
        ASSERT_TRUE(waitForAnswer(kList, page));
    }
    const QStringList ids = shownArticleIds();
    EXPECT_EQ(ids.size(), 300);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 300) << "no article twice";
    EXPECT_FALSE(list()->hasMore());
    EXPECT_EQ(table()->numberOfSections(), 300) << "no loading row after the last page";
    scrollTo(299);
    advance(1);
    EXPECT_EQ(requests(kList).size(), 15);
}

TEST_F(NewsTest, OnlyOneNextPageRequestRunsAndOnlyTheNextPageIsAdded) {
    openFirstPage();
    // A slow answer: the loading row comes into view again meanwhile.
    fault(kList, "delay", {{"delayMs", 400}, {"once", true}});
    scrollToLoadingRow();
    table()->scrollToTop(false);
    table()->reloadData();
    scrollToLoadingRow();
    ASSERT_TRUE(waitForAnswer(kList, 2));
    advance(1);
    letTheNetworkRun(300);   // a second request would have arrived by now
    EXPECT_EQ(requests(kList).size(), 2);
    EXPECT_EQ(shownArticleIds().size(), 40);

    // A reply for a page that is not the next one changes nothing.
    fault(kList, "reply", {{"once", true},
                           {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"pageNo", 2}, {"pageSize", 20},
                                                 {"recordCount", 300},
                                                 {"articleList", QVariantList{QVariantMap{{"articleId", "A0280"},
                                                                                          {"title", "again"}}}}}}});
    scrollToLoadingRow();
    ASSERT_TRUE(waitForAnswer(kList, 3));
    const QStringList ids = shownArticleIds();
    EXPECT_EQ(ids.size(), 40);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 40);
    // The next asking of the loading row gets page 3.
    table()->reloadData();
    scrollToLoadingRow();
    ASSERT_TRUE(waitForAnswer(kList, 4));
    EXPECT_EQ(sentBody(kList, 3).value("pageNo"), 3);
    EXPECT_EQ(shownArticleIds().size(), 60);
}

TEST_F(NewsTest, FailuresShowTheirMessageAndTheListRecovers) {
    const QList<Failure> cases = transportFailures() + QList<Failure>{
        {"contentType", {}, "请求失败"},
        {"code", {{"code", "1"}, {"message", "资讯暂不可用"}}, "资讯暂不可用"},
        {"flag", {{"message", "请稍后再试"}}, "请稍后再试"},
    };
    int held = 0;   // no list at first; later the one the last case left
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The first page: the message 0.3 s after the answer, the list as it was.
        fault(kList, c.kind, c.more);
        forgetProgressHistory();
        open("S10000");
        int asked = int(requests(kList).size());
        open("S10034");
        ASSERT_TRUE(waitForAnswer(kList, asked + 1));
        EXPECT_FALSE(progressHistory().contains(c.message)) << "not before 0.3 s";
        advance(0.3);
        EXPECT_EQ(progressText(), c.message);
        EXPECT_EQ(shownArticleIds().size(), held);
        if (held == 0) { EXPECT_EQ(table()->numberOfSections(), 0) << "nothing to show, no loading row"; }

        // Recovery: the next opening loads page 1 again.
        clearFaults();
        advance(2);
        open("S10000");
        asked = int(requests(kList).size());
        open("S10034");
        ASSERT_TRUE(waitForAnswer(kList, asked + 1));
        ASSERT_EQ(shownArticleIds().size(), 20);

        // A later page: the message at once; the 20 and the loading row stay.
        fault(kList, c.kind, c.more);
        forgetProgressHistory();
        asked = int(requests(kList).size());
        scrollToLoadingRow();
        ASSERT_TRUE(waitForAnswer(kList, asked + 1));
        EXPECT_EQ(progressText(), c.message);
        EXPECT_EQ(shownArticleIds().size(), 20);
        EXPECT_EQ(table()->numberOfSections(), 21);
        // The loading row asked for again gets the page.
        clearFaults();
        advance(2);
        asked = int(requests(kList).size());
        table()->reloadData();
        scrollToLoadingRow();
        ASSERT_TRUE(waitForAnswer(kList, asked + 1));
        EXPECT_EQ(shownArticleIds().size(), 40);
        held = 40;
        // Left at the top, so page 1 of the next opening does not bring the
        // loading row into view at once.
        table()->scrollToTop(false);
    }
}

TEST_F(NewsTest, ArticleFailuresKeepTheArticleShownAndShowTheMessageAtOnce) {
    openFirstPage();
    ASSERT_TRUE(tap("儿童口腔：常见误区（25）"));
    advance(1);
    ASSERT_TRUE(waitForAnswer(kArticle));
    auto* page = screenAs<NewsDetailViewController>();
    ASSERT_NE(page, nullptr);
    const auto shown = page->curArticle();
    ASSERT_NE(shown, nullptr);

    const QList<Failure> cases = transportFailures() + QList<Failure>{
        {"code", {{"code", "1"}, {"message", "文章已下线"}}, "文章已下线"},
        // A success without an article dictionary changes nothing, silently.
        {"reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"article", "none"}}}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fault(kArticle, c.kind, c.more);
        forgetProgressHistory();
        goBack();
        const int asked = int(requests(kArticle).size());
        ASSERT_TRUE(tap("儿童口腔：常见误区（25）"));
        advance(1);
        ASSERT_TRUE(waitForAnswer(kArticle, asked + 1));
        EXPECT_EQ(progressText(), c.message ? c.message : "");
        EXPECT_EQ(page->curArticle(), shown) << "the article shown before stays";
        clearFaults();
        advance(2);
    }
}

TEST_F(NewsTest, ArticleRowFitsItsWholeTextAndIsFlatWithoutText) {
    openFirstPage();
    const QString longText = QString("长文").repeated(400);
    fault(kArticle, "reply", {{"once", true},
                              {"reply", QVariantMap{{"code", "0"}, {"flag", "0"},
                                                    {"article", QVariantMap{{"articleId", "A0300"},
                                                                            {"title", "长文章"},
                                                                            {"content", longText}}}}}});
    ASSERT_TRUE(tap("儿童口腔：常见误区（25）"));
    advance(1);
    ASSERT_TRUE(waitForAnswer(kArticle));
    auto* page = screenAs<NewsDetailViewController>();
    ASSERT_NE(page, nullptr);
    kit::TableView* t = page->tableView();
    auto* cell = qobject_cast<NewsCell*>(scrollTo(0));
    ASSERT_NE(cell, nullptr);
    const QRectF label = cell->contentLab()->frame();
    const double textHeight =
        kit::TextMeasurer::shared().boundingSize(longText, page->textFont(), label.width(), 10000).height();
    EXPECT_GE(label.height(), textHeight) << "the label holds the whole text";
    EXPECT_LE(label.bottom(), t->rectForRow({0, 0}).height()) << "the row holds the whole label";

    // No text: a row of no height.
    fault(kArticle, "reply", {{"once", true},
                              {"reply", QVariantMap{{"code", "0"}, {"flag", "0"},
                                                    {"article", QVariantMap{{"articleId", "A0300"},
                                                                            {"title", "无正文"}}}}}});
    goBack();
    ASSERT_TRUE(tap("儿童口腔：常见误区（25）"));
    advance(1);
    ASSERT_TRUE(waitForAnswer(kArticle, 2));
    EXPECT_EQ(t->rectForRow({0, 0}).height(), 0);
}

TEST_F(NewsTest, ArticlePageAsksNothingWithoutAnArticle) {
    for (const QVariantMap& params : {QVariantMap(), QVariantMap{{"article", "A0001"}},
                                      QVariantMap{{"article", QVariantMap{{"articleId", "A0001"}}}}}) {
        open("S10035", params);
        advance(1);
        open("S10000");
    }
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kArticle).isEmpty());
}

TEST_F(NewsTest, CommonProblemsPageLoadsItsAddressEachTimeItAppears) {
    open("S300115");
    EXPECT_EQ(title(), "常见问题");
    EXPECT_EQ(progressText(), "正在加载...");
    ASSERT_TRUE(waitForAnswer(kRoute));
    EXPECT_EQ(sentBody(kRoute, 0), QVariantMap({{"abbr", "cjwt"}}));
    auto* page = screenAs<ReportWenTiViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->webView()->frame(), QRectF(0, 64, 320, 568 - 64));
    // The page loads in the web engine over the sandbox's HTTPS; its end
    // takes the loading text away.
    ASSERT_TRUE(waitUntil([this] { return !progressShows() || progressText() == "请求失败!"; }, 20000));
    EXPECT_FALSE(progressHistory().contains("请求失败!"));
    EXPECT_EQ(page->webView()->url(), QUrl(sandbox().baseURL() + "/pages/cjwt.html"));
    // What the page shows (the offscreen platform does not draw the engine's
    // output into the screenshot, so it is read from the page).
    QString shown;
    page->webView()->evaluateScript("document.body.innerText", [&](const QVariant& v) { shown = v.toString(); });
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains("报告什么时候可以查询？")) << shown.toStdString();
    screenshot("S300115-common-problems");

    open("S10000");
    open("S300115");
    ASSERT_TRUE(waitForAnswer(kRoute, 2));
}

TEST_F(NewsTest, CommonProblemsFailureTakesTheLoadingTextAwayAndSaysWhy) {
    const QList<Failure> cases = transportFailures() + QList<Failure>{
        {"code", {{"code", "1"}, {"message", "页面不存在"}}, "页面不存在"},
        // Addresses only over http(s).
        {"reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"url", "file:///etc/passwd"}}}}, "请求失败"},
        {"reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}}, "请求失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + kit::json::serialize(c.more).toStdString());
        clearFaults();
        fault(kRoute, c.kind, c.more);
        forgetProgressHistory();
        open("S10000");
        const int asked = int(requests(kRoute).size());
        open("S300115");
        ASSERT_TRUE(waitForAnswer(kRoute, asked + 1));
        EXPECT_EQ(progressText(), "") << "正在加载... is gone";
        EXPECT_FALSE(progressHistory().contains(c.message)) << "not before 0.3 s";
        advance(0.3);
        EXPECT_EQ(progressText(), c.message);
        auto* page = screenAs<ReportWenTiViewController>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->webView()->url().isEmpty() || page->webView()->url().scheme().startsWith("http"));
        advance(2);
    }
}

class NewsWebFormTest : public NewsTest {
protected:
    // The web form has no page id of its own: it is shown over the home page.
    // The test keeps its own share of the form: once the form is left the
    // stack lets go of it, and the checks after leaving still read it.
    std::shared_ptr<NewsHTMLViewController> showWebForm() {
        auto form = std::make_shared<NewsHTMLViewController>();
        app::PageManager::shareInstance()->curStack()->pushViewController(form, false);
        advance(1);
        return form;
    }
};

TEST_F(NewsWebFormTest, LoadsTheHospitalsArticlePageWhenCodeAndFlagReadZero) {
    const struct {
        const char* name;
        QVariantMap reply;   // empty: the sandbox's own answer
        bool loads;
    } cases[] = {
        {"texts", {}, true},
        {"numbers", {{"code", 0}, {"flag", 0}, {"url", "URL"}}, true},
        {"flag 1", {{"code", "0"}, {"flag", "1"}, {"url", "URL"}}, false},
        {"not a web address", {{"code", "0"}, {"flag", "0"}, {"url", "javascript:alert(1)"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFaults();
        const QString address = sandbox().baseURL() + "/pages/news.html";
        if (!c.reply.isEmpty()) {
            QVariantMap reply = c.reply;
            if (reply.value("url") == "URL") reply["url"] = address;
            fault(kPageAddress, "reply", {{"reply", reply}});
        }
        const int asked = int(requests(kPageAddress).size());
        const std::shared_ptr<NewsHTMLViewController> form = showWebForm();
        EXPECT_EQ(title(), "健康资讯");
        ASSERT_TRUE(waitForAnswer(kPageAddress, asked + 1));
        const QVariant type = sentBody(kPageAddress, asked).value("type");
        EXPECT_TRUE(kit::isNumber(type) && kit::intValue(type) == 0) << "the number 0";
        ASSERT_NE(form->webView(), nullptr);
        // The page shows under the navigation bar, not behind it.
        EXPECT_EQ(form->webView()->mapTo(kit::Window::keyWindow(), QPoint(0, 0)), QPoint(0, 64));
        EXPECT_EQ(form->webView()->frame().size(), QSizeF(320, 568 - 64));
        if (c.loads) EXPECT_TRUE(waitUntil([&] { return form->webView()->url() == QUrl(address); }, 20000));
        else letTheNetworkRun(300);
        EXPECT_EQ(form->webView()->url() == QUrl(address), c.loads) << form->webView()->url().toString().toStdString();
        // Leaving drops the web view; the next opening makes a new one.
        form->goBack();
        advance(1);
        EXPECT_EQ(form->webView(), nullptr);
    }
}

TEST_F(NewsWebFormTest, FailuresShowTheirMessageAfterAMoment) {
    const QList<Failure> cases = transportFailures() + QList<Failure>{
        {"code", {{"code", "1"}, {"message", "暂无资讯页面"}}, "暂无资讯页面"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        clearFaults();
        fault(kPageAddress, c.kind, c.more);
        forgetProgressHistory();
        const int asked = int(requests(kPageAddress).size());
        const std::shared_ptr<NewsHTMLViewController> form = showWebForm();
        ASSERT_TRUE(waitForAnswer(kPageAddress, asked + 1));
        EXPECT_FALSE(progressHistory().contains(c.message));
        advance(0.3);
        EXPECT_EQ(progressText(), c.message);
        form->goBack();
        advance(2);
    }
}

} // namespace
