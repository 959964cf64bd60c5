/*
 * Runs two requests through the same base-class steps, differing in address and decoder: one
 * yields a questionnaire node, the other the reply as it came.
 */
#include "DiagnoseTask.h"

#include "Diagnose.h"

#include "net/VantoroHttpClient.h"

namespace triage {

void DiagnoseTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, decodingWhenCodeAndFlagZero(completion, Diagnose::fromReplyItem));
}

void DiagnoseTask::surveyTaskWithParams(const QVariantMap& params, Completion completion) {
    // Names the base class on purpose: an unqualified call would reach the override above and post
    // to path() as well.
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(surveyPath(), params, std::move(reply)); },
        false, decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) { return QVariant(reply); }));
}

} // namespace triage
