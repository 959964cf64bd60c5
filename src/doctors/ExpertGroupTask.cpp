/*
 * Posts the merged search and decodes only the nested dictionary, not the whole reply. The decoder
 * names QVariant as its return type because one branch returns an empty value, from which the
 * compiler could not deduce a type.
 */
#include "ExpertGroupTask.h"

#include "ExpertGroup.h"

#include "net/VantoroHttpClient.h"

void ExpertGroupTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) -> QVariant {
            const QVariant value = reply.value(QStringLiteral("assembleSearchRsVO"));
            if (!kit::isMap(value)) return {};
            return kit::wrap(net::makeModel<doctors::ExpertGroupResult>(value.toMap()));
        }));
}
