/*
 * Sends the three SMS-code requests through one shared post, which differ by path alone, and hands
 * the caller the envelope with a response that is emptied unless the code is 0.
 */
#include "VerifyCodeTask.h"

#include "VantoroHttpClient.h"

namespace net {

void VerifyCodeTask::verifyCodeTaskWithParams(const QVariantMap& params, Completion completion) {
    post(QStringLiteral("/common/checkcode/getcode.json"), params, std::move(completion));
}

void VerifyCodeTask::GetCodeTaskWithParams(const QVariantMap& params, Completion completion) {
    post(QStringLiteral("/common/checkcode/getcode.json"), params, std::move(completion));
}

void VerifyCodeTask::orderCheckCodeTaskWithParams(const QVariantMap& params, Completion completion) {
    post(QStringLiteral("/order/ordermsg/getcheckcode.json"), params, std::move(completion));
}

void VerifyCodeTask::post(const QString& path, const QVariantMap& params, Completion completion) {
    // The base gets a copy of completion here; moving it would leave the reply handler below with
    // an empty one.
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); }, false,
        [completion](const ResultPtr& result, const QVariant& response) {
            if (completion) completion(result, codeZero(result) ? response : QVariant());
        });
}

} // namespace net
