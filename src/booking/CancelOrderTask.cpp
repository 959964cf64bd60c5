/*
 * Sends one cancel request through the shared HTTP client, with TaskBase handling the run.
 */
#include "CancelOrderTask.h"

#include "net/VantoroHttpClient.h"

namespace booking {

void CancelOrderTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The request lambda captures params by reference, so it must be called before this method
    // returns.
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(QStringLiteral("/order/cancelorder/cancel.json"), params, std::move(reply));
        },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, response);
        });
}

} // namespace booking
