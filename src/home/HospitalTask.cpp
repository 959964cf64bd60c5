#include "HospitalTask.h"

#include "net/VantoroHttpClient.h"

void HospitalTask::articleTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(articlePath(), params, std::move(reply));
        },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response)) data = response;
            if (completion) completion(result, data);
        });
}
