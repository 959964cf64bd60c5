/*
 * Posts the version request through the second client and turns a code-0 map into a VersionInfo
 * for the completion.
 */
#include "VersionInfoTask.h"

#include "VantoroHttpClientNew.h"
#include "VersionInfo.h"

namespace net {

void VersionInfoTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return VantoroHttpClientNew::shareClient().POST(QStringLiteral("/common/version/getinfo.json"), params,
                                                            std::move(reply));
        },
        false, [completion](const ResultPtr& result, const QVariant& response) {
            if (!completion) return;
            if (!codeZero(result)) {
                // When codeZero fails, the raw response goes along with the envelope, so the
                // caller must not expect a VersionInfo here.
                completion(result, response);
                return;
            }
            if (kit::isMap(response)) completion(result, kit::wrap(makeModel<VersionInfo>(response.toMap())));
        });
}

} // namespace net
