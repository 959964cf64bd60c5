#include "DeptPicTask.h"

#include "DeptPic.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClient.h"

void DeptPicTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, net::decoding(completion, net::listOf<DeptPic>("items")));
}
