#include "ExpertTask.h"

#include "Expert.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClient.h"

void ExpertTask::startExpertTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, net::decoding(completion, net::arrayOf<doctors::Expert>("items")));
}
