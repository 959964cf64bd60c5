#include "ScheduleListTask.h"

#include "Schedule.h"

#include "net/ReplyDecoding.h"
#include "net/VantoroHttpClient.h"

void ScheduleListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true, net::decoding(completion, net::arrayOf<doctors::Schedule>("items")));
}

void ScheduleListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    startTaskWithParams(params, std::move(completion));
}
