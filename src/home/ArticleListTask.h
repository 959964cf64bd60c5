#pragma once
// One page of health-news articles: "pageNo" and "pageSize" in, a List of
// Article (from "articleList") out when code and flag read 0.

#include "net/TaskBase.h"

namespace home {

class ArticleListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/external/news/articleList.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace home
