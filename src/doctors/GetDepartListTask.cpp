/*
 * Posts the query through the second client and decodes "items" into departments. The true passed
 * to run makes the task keep its operation; the search tasks pass false.
 */
#include "GetDepartListTask.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClientNew.h"
#include "session/Department.h"

void GetDepartListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<session::Department>(reply, QStringLiteral("items"));
        }));
}
