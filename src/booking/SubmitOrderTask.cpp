/*
 * Sends three kinds of order request through one shared posting routine. The public methods differ
 * in the address and in the decoder they hand to post, which registers the start with the base
 * class and then runs the request.
 */
#include "SubmitOrderTask.h"

#include "OrderSuccessInfo.h"

#include "net/VantoroHttpClient.h"

namespace {

QVariant successInfo(const QVariantMap& reply) { return kit::wrap(net::makeModel<booking::OrderSuccessInfo>(reply)); }

} // namespace

void SubmitOrderTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    post(path(), params, std::move(completion), successInfo);
}

void SubmitOrderTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    post(denghoPath(), params, std::move(completion), successInfo);
}

void SubmitOrderTask::startTaskForPayTypeWithParams(const QVariantMap& params, Completion completion) {
    post(payTypePath(), params, std::move(completion), [](const QVariantMap& reply) { return QVariant(reply); });
}

void SubmitOrderTask::post(const QString& path, const QVariantMap& params, Completion completion, Decode decode) {
    // The class name is needed: an unqualified call would reach the override above, which calls
    // post again without end.
    TaskBase::startTaskWithParams(params, completion);
    // The lambda holds path and params by reference, so it may only be called before post returns.
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); },
        false, decodingWhenCodeAndFlagZero(completion, std::move(decode)));
}
