/*
 * Posts the parameters to the check-code endpoint and passes the result envelope to the caller,
 * with an empty body unless the envelope's code is zero.
 */
#include "PwdVerifyCodeTask.h"

#include "net/VantoroHttpClient.h"

void PwdVerifyCodeTask::pwdVerifyCodeTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(QStringLiteral("/common/checkcode/getcode.json"), params, std::move(reply));
        },
        false, [completion](const net::ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, codeZero(result) ? response : QVariant());
        });
}
