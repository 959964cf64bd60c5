/*
 * Posts the parameters through the second client and passes on only the reply's "url", taken out
 * when code and flag are both 0.
 */
#include "MYJiaohaoUrlTask.h"

#include "net/VantoroHttpClientNew.h"

void MYJiaohaoUrlTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClientNew::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return reply.value(QStringLiteral("url"));
        }));
}
