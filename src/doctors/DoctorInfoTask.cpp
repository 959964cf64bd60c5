#include "DoctorInfoTask.h"

#include "Doctor.h"

#include "net/VantoroHttpClient.h"

void DoctorInfoTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::makeModel<doctors::Doctor>(response.toMap()));
            if (completion) completion(result, data);
        });
}
