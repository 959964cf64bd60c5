/*
 * Posts the query and decodes the list under "items". The start method has its own name and
 * overrides nothing, so calling startTaskWithParams on this task does not reach this request.
 */
#include "ExpertTask.h"

#include "models/Expert.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void ExpertTask::startExpertTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<doctors::Expert>(reply, QStringLiteral("items"));
        }));
}
