/*
 * Both entry points run the base class's start step first, then share one POST that differs only
 * in its address and in the reply key the doctors are read from.
 */
#include "DoctorListTask.h"

#include "models/Doctor.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"

void DoctorListTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(path(), params, completion, "items");
}

// Calls the TaskBase step directly, since going through this class's own startTaskWithParams would
// also send the appointment request.
void DoctorListTask::startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    post(denghoPath(), params, completion, "doctors");
}

// The decoder keeps key as a bare pointer until the reply arrives, so pass string literals, as
// both callers do.
void DoctorListTask::post(const QString& path, const QVariantMap& params, const Completion& completion,
                          const char* key) {
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [key](const QVariantMap& reply) {
            return kit::wrap(net::List::make(reply, net::modelFactory<doctors::Doctor>(), QLatin1String(key)));
        }));
}
