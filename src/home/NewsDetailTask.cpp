/*
 * Posts the given parameters and hands the completion the result together with an Article made
 * from the reply.
 */
#include "NewsDetailTask.h"

#include "Article.h"

#include "net/VantoroHttpClient.h"

namespace home {

void NewsDetailTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays an invalid QVariant when the request failed or a map is absent, and the
            // completion is still called with it.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response)) {
                const QVariant article = response.toMap().value(QStringLiteral("article"));
                if (kit::isMap(article)) data = kit::wrap(net::makeModel<Article>(article.toMap()));
            }
            if (completion) completion(result, data);
        });
}

} // namespace home
