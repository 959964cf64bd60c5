/*
 * Hands the POST to run() with a decoder that turns the "items" list into Schedule models, after
 * the base class has seen the start; the second entry point forwards to the first, so both decode
 * replies the same way.
 */
#include "ScheduleListTask.h"

#include "models/Schedule.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void ScheduleListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<doctors::Schedule>(reply, QStringLiteral("items"));
        }));
}

void ScheduleListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    startTaskWithParams(params, std::move(completion));
}
