/*
 * Posts the parameters to the doctor detail path and turns an accepted reply into a wrapped
 * Doctor.
 */
#include "DoctorInfoTask.h"

#include "models/Doctor.h"

#include "net/VantoroHttpClient.h"

void DoctorInfoTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            // The model is read from the reply itself, not from a nested entry.
            return kit::wrap(net::makeModel<doctors::Doctor>(reply));
        }));
}
