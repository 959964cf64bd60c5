/*
 * Posts the parameters to the symptom list's path and has the reply's "items" decoded into Symptom
 * objects for the completion.
 */
#include "SymptomTask.h"

#include "Symptom.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

namespace triage {

void SymptomTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // The lambda holds params by reference, so it must be called before this method returns.
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<Symptom>(reply, QStringLiteral("items"));
        }));
}

} // namespace triage
