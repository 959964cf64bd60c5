/*
 * Posts order-configuration requests to one of two paths through a shared helper and hands the
 * decoded reply on as an OrderResult.
 */
#include "OrderResultTask.h"

#include "OrderResult.h"

#include "net/VantoroHttpClient.h"

void OrderResultTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    post(path(), params, std::move(completion));
}

void OrderResultTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    post(denghoPath(), params, std::move(completion));
}

void OrderResultTask::post(const QString& path, const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The lambda holds path and params by reference, so it has to be called before post returns.
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::makeModel<booking::OrderResult>(reply));
        }));
}
