/*
 * Posts the given parameters unchanged and leaves the check of code and flag to the shared
 * decoding helper, so the lambda here only has to pick the disease records out of "items".
 */
#include "SuggestDiseaseTask.h"

#include "ExpertGroup.h"

#include "net/DataTools.h"
#include "net/VantoroHttpClient.h"

void SuggestDiseaseTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return net::DataTools::extractList<doctors::Disease>(reply, QStringLiteral("items"));
        }));
}
