/*
 * Posts the feedback parameters unchanged through the shared HTTP client and hands the result and
 * raw reply to the caller's completion, if one was given.
 */
#include "FeedbackTask.h"

#include "net/VantoroHttpClient.h"

void FeedbackTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); }, false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, response);
        });
}
