/*
 * Posts the given parameters for the pay channel list and passes the caller the result with the
 * unpacked items.
 */
#include "GetPayWaysTask.h"

#include "net/VantoroHttpClient.h"

#include "kit/foundation/Value.h"

namespace booking {

void GetPayWaysTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClient::shareClient().POST(QStringLiteral("/pay/paychannellist.json"), params, std::move(reply));
        },
        false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays invalid unless the reply passes both tests and holds the key; the completion
            // gets the result either way.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response)) data = response.toMap().value(QStringLiteral("items"));
            if (completion) completion(result, data);
        });
}

} // namespace booking
