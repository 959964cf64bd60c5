/*
 * Posts the parameters through the shared client and hands completion the result as it came, with
 * an invalid QVariant in place of the reply unless code and flag are both zero.
 */
#include "GetH5ListTask.h"

#include "net/VantoroHttpClient.h"

namespace home {

void GetH5ListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, codeAndFlagZero(result) ? response : QVariant());
        });
}

} // namespace home
