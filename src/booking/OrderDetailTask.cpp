/*
 * Posts the caller's parameters unchanged and builds the order only behind the code and flag
 * check, so a refused reply does not reach the caller as an order.
 */
#include "OrderDetailTask.h"

#include "OrderResult.h"

#include "net/VantoroHttpClient.h"

void OrderDetailTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::makeModel<booking::OrderResult>(reply));
        }));
}
