/*
 * Asks the same address as DepartmentTask but decodes the reply into a FeatureDept, with its own
 * reply handler in place of the shared decoding helper.
 */
#include "FeatureDeptTask.h"

#include "FeatureDept.h"

#include "net/VantoroHttpClient.h"

void FeatureDeptTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            // Left invalid unless code and flag are 0 and the reply is a dictionary; the
            // completion is called either way.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::makeModel<FeatureDept>(response.toMap()));
            if (completion) completion(result, data);
        });
}
