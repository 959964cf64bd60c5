/*
 * Requests one department's detail and decodes it into a DepartmentInfo. The reply's top level is
 * itself the department, so no key is looked up before decoding.
 */
#include "DepartmentTask.h"

#include "DepartmentInfo.h"

#include "net/VantoroHttpClient.h"

void DepartmentTask::departmentTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::makeModel<DepartmentInfo>(reply));
        }));
}
