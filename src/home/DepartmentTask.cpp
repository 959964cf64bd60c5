#include "DepartmentTask.h"

#include "DepartmentInfo.h"

#include "net/VantoroHttpClient.h"

void DepartmentTask::departmentTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(net::makeModel<DepartmentInfo>(response.toMap()));
            if (completion) completion(result, data);
        });
}
