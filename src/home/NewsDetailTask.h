#pragma once
// One whole article by "articleId": an Article from the reply's "article"
// dictionary when code and flag read 0.

#include "net/TaskBase.h"

namespace home {

class NewsDetailTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/external/news/article.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace home
