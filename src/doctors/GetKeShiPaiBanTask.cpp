/*
 * Posts the query and builds one MenZhen from the whole reply, not from a key inside it, so that
 * record reads the top-level keys itself.
 */
#include "GetKeShiPaiBanTask.h"

#include "MenZhen.h"

#include "net/VantoroHttpClientNew.h"

void GetKeShiPaiBanTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::makeModel<MenZhen>(reply));
        }));
}
