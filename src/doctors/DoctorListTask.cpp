#include "DoctorListTask.h"

#include "Doctor.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClient.h"

void DoctorListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, net::decoding(completion, net::listOf<doctors::Doctor>("items")));
}

void DoctorListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(denghoPath(), params, std::move(reply));
        },
        false, net::decoding(completion, net::listOf<doctors::Doctor>("doctors")));
}
