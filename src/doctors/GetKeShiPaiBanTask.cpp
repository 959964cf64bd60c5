#include "GetKeShiPaiBanTask.h"

#include "MenZhen.h"

#include "net/VantoroHttpClientNew.h"

void GetKeShiPaiBanTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::makeModel<MenZhen>(response.toMap()));
            if (completion) completion(result, data);
        });
}
