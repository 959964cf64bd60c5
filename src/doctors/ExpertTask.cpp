#include "ExpertTask.h"

#include "Expert.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void ExpertTask::startExpertTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = net::DataTools::extractList<doctors::Expert>(response, QStringLiteral("items"));
            if (completion) completion(result, data);
        });
}
