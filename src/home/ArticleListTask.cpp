/*
 * Posts the paging parameters as given and wraps the articles of a good reply in a List.
 */
#include "ArticleListTask.h"

#include "Article.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"

namespace home {

void ArticleListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays invalid when the reply fails the checks. The completion is called either way,
            // so the receiver must test the data before unwrapping it.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::List::make(response.toMap(), net::modelFactory<Article>(),
                                                 QStringLiteral("articleList")));
            if (completion) completion(result, data);
        });
}

} // namespace home
