/*
 * Requests a department's pictures and wraps them in a List. The model factory tells the list
 * which type to build from the entries under "items", so callers unwrap a List and not a bare
 * array.
 */
#include "DeptPicTask.h"

#include "DeptPic.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"

void DeptPicTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path(), params, std::move(reply)); },
        false,
        decodingWhenCodeAndFlagZero(completion, [](const QVariantMap& reply) {
            return kit::wrap(net::List::make(reply, net::modelFactory<DeptPic>(), QStringLiteral("items")));
        }));
}
