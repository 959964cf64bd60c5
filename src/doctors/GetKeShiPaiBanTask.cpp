#include "GetKeShiPaiBanTask.h"

#include "MenZhen.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClientNew.h"

void GetKeShiPaiBanTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true, net::decoding(completion, net::one<MenZhen>()));
}
