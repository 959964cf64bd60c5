#include "ScheduleListTask.h"

#include "Schedule.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void ScheduleListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = net::DataTools::extractList<doctors::Schedule>(response, QStringLiteral("items"));
            if (completion) completion(result, data);
        });
}

void ScheduleListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    startTaskWithParams(params, std::move(completion));
}
