/*
 * Posts the department query and, when code and flag read 0, turns the reply's map into a
 * SubscribeRule, wrapped as a QVariant for the completion.
 */
#include "SubscribeRuleTask.h"

#include "SubscribeRule.h"

#include "net/VantoroHttpClient.h"

void SubscribeRuleTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        true,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::makeModel<booking::SubscribeRule>(reply));
        }));
}
