// Health news and the back-end's web pages: the article list in pages, one
// article, and the addresses of the pages named by an abbreviation ("cjwt":
// common problems). The hospital's article pages ("geturl") are the
// hospital area's.
//
// Articles are seeded in data/db/articles.json, newest first by "sort"; the
// pages they point to are static files under data/static/pages/.

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

namespace sandbox {

namespace {

QVariantMap articleOf(const QVariantMap& row, const char* textColumn) {
    return {{QStringLiteral("articleId"), row.value(QStringLiteral("article_id"))},
            {QStringLiteral("title"), row.value(QStringLiteral("title"))},
            {QStringLiteral("content"), row.value(QLatin1String(textColumn))}};
}

// "pageNo" from 1, "pageSize" 1 to 100, numbers or numeric texts.
ApiReply articleList(ApiContext& c) {
    const qint64 pageNo = c.integer(QStringLiteral("pageNo"), 1);
    const qint64 pageSize = c.integer(QStringLiteral("pageSize"), 20);
    if (pageNo < 1 || pageSize < 1 || pageSize > 100)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("分页参数错误"));
    const qint64 total = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM articles")).toLongLong();
    QVariantList items;
    for (const QVariant& row : c.db.rows(QStringLiteral("SELECT article_id, title, summary FROM articles"
                                                        " ORDER BY sort DESC, article_id LIMIT ? OFFSET ?"),
                                         {pageSize, ApiContext::pageOffset(pageNo, pageSize)}))
        items.append(articleOf(row.toMap(), "summary"));
    return ApiReply::ok({{QStringLiteral("articleList"), items},
                         {QStringLiteral("pageNo"), pageNo},
                         {QStringLiteral("pageSize"), pageSize},
                         {QStringLiteral("pageCount"), (total + pageSize - 1) / pageSize},
                         {QStringLiteral("recordCount"), total}});
}

ApiReply article(ApiContext& c) {
    const QString id = c.text(QStringLiteral("articleId"));
    const QVariantMap row = c.db.row(
        QStringLiteral("SELECT article_id, title, content FROM articles WHERE article_id = ?"), {id});
    if (id.isEmpty() || row.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("文章不存在"));
    return ApiReply::ok({{QStringLiteral("article"), articleOf(row, "content")}});
}

// A page address on the sandbox's own HTTPS host.
QString pageAddress(ApiContext& c, const QString& path) { return c.sandbox.baseUrl() + path; }

ApiReply route(ApiContext& c) {
    const QString abbr = c.text(QStringLiteral("abbr"));
    const QString path =
        c.db.scalar(QStringLiteral("SELECT path FROM web_routes WHERE abbr = ?"), {abbr}).toString();
    if (path.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("页面不存在"));
    return ApiReply::ok({{QStringLiteral("url"), pageAddress(c, path)}, {QStringLiteral("abbr"), abbr}});
}

void registerNewsApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/external/news/articleList.json"), articleList, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/external/news/article.json"), article, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/common/route.json"), route, ApiRoute::Login::Optional);
}

} // namespace

Area newsArea() {
    return {QStringLiteral("news"),
            {
                // sort: larger first in the list.
                QStringLiteral("CREATE TABLE articles ("
                               " article_id TEXT PRIMARY KEY,"
                               " title TEXT NOT NULL,"
                               " summary TEXT,"
                               " content TEXT,"
                               " sort INTEGER NOT NULL DEFAULT 0)"),
                // Web pages by abbreviation ("cjwt"): a path on the HTTPS port.
                QStringLiteral("CREATE TABLE web_routes (abbr TEXT PRIMARY KEY, path TEXT NOT NULL)"),
            },
            {QStringLiteral("articles.json"), QStringLiteral("web_routes.json")},
            registerNewsApi};
}

} // namespace sandbox
