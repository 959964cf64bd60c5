/*
 * Posts the answer to one question and has Diagnose::fromReplyItem() decode the next node, once
 * the base class has been given the same parameters and completion.
 */
#include "DiagnoseChooseTask.h"

#include "Diagnose.h"

#include "net/VantoroHttpClient.h"

namespace triage {

void DiagnoseChooseTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false, decodingWhenCodeAndFlagZero(completion, Diagnose::fromReplyItem));
}

} // namespace triage
