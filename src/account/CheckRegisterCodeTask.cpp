/*
 * Posts the given parameters unchanged and reports only the outcome: the completion, which may be
 * null, gets an empty QVariant in place of the response.
 */
#include "CheckRegisterCodeTask.h"

#include "net/VantoroHttpClient.h"

void CheckRegisterCodeTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(QStringLiteral("/common/checkcode/verify.json"), params, std::move(reply));
        },
        true, [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, QVariant());
        });
}
