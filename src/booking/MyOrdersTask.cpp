/*
 * Posts the caller's parameters as they come and leaves the acceptance test to the wrapper around
 * the completion, so the list of OrderResult is built only from a reply whose code and flag are
 * zero.
 */
#include "MyOrdersTask.h"

#include "OrderResult.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"

#include "kit/foundation/Value.h"

namespace booking {

void MyOrdersTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(QStringLiteral("/order/orderinfo/list.json"), params, std::move(reply));
        },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::List::make(reply, net::modelFactory<OrderResult>()));
        }));
}

} // namespace booking
