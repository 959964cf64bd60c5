/*
 * Fetches department groups from one of two addresses. Both public methods start the base task
 * first and then go through post, so the ordinary and the same-day lists are sent and decoded
 * alike and differ only in path.
 */
#include "DepartmentsTask.h"

#include "StandardDept.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void DepartmentsTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(path(), params, completion);
}

void DepartmentsTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(denghoPath(), params, completion);
}

void DepartmentsTask::post(const QString& path, const QVariantMap& params, const Completion& completion) {
    // Path and params are borrowed by reference, which holds only while post is running; the
    // sender must therefore be called before it returns.
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<StandardDept>(reply, QStringLiteral("depts"));
        }));
}
