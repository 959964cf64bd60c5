/*
 * Posts the request for an SMS code through the shared HTTP client and hands the result and
 * response on unchanged.
 */
#include "CheckCodeTask.h"

#include "VantoroHttpClient.h"

namespace net {

void CheckCodeTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The sender borrows params by reference, so it has to run before this method returns;
    // completion is copied and may outlive the call.
    run([&](Reply reply) {
            return VantoroHttpClient::shareClient().POST(QStringLiteral("/common/checkcode/getcode.json"), params,
                                                         std::move(reply));
        },
        false, [completion](const ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, response);
        });
}

} // namespace net
