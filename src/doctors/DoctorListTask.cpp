#include "DoctorListTask.h"

#include "Doctor.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"

void DoctorListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::List::make(response.toMap(), net::modelFactory<doctors::Doctor>(), QStringLiteral("items")));
            if (completion) completion(result, data);
        });
}

void DoctorListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(denghoPath(), params, std::move(reply));
        },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::List::make(response.toMap(), net::modelFactory<doctors::Doctor>(), QStringLiteral("doctors")));
            if (completion) completion(result, data);
        });
}
