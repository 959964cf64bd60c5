/*
 * Posts the parameters and passes the reply on undecoded, with invalid data in its place unless
 * code and flag are 0.
 */
#include "LoginTask.h"

#include "VantoroHttpClientNew.h"

namespace net {

void LoginTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The false below keeps run from storing this operation, so cancel() does not reach it.
    run([&](Reply reply) {
            return VantoroHttpClientNew::shareClient().POST(QStringLiteral("/user/account/login.json"), params,
                                                            std::move(reply));
        },
        false, [completion](const ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, codeAndFlagZero(result) ? response : QVariant());
        });
}

} // namespace net
