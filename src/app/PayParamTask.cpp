/*
 * Runs the base class's start first, then sends one POST and hands its outcome to the completion
 * as it came; an empty completion is allowed and gets no call.
 */
#include "PayParamTask.h"

#include "net/VantoroHttpClient.h"

namespace app {

void PayParamTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    const QString path = m_path;
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); }, false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, response);
        });
}

} // namespace app
