#include "GetDepartListTask.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClientNew.h"
#include "session/Department.h"

void GetDepartListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = net::DataTools::extractList<session::Department>(response, QStringLiteral("items"));
            if (completion) completion(result, data);
        });
}
