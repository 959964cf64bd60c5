/*
 * Posts the parameters, then turns a successful dictionary reply into a wrapped model; in other
 * cases the completion gets the envelope with invalid data.
 */
#include "GetProfileTask.h"

#include "VantoroHttpClientNew.h"

#include "session/Profile.h"

namespace net {

void GetProfileTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    // run calls this lambda before it returns, so params can be captured by reference; completion
    // is needed later and is copied.
    run([&](Reply reply) {
            return VantoroHttpClientNew::shareClient().POST(QStringLiteral("/user/profile/getinfo.json"), params,
                                                            std::move(reply));
        },
        false, [completion](const ResultPtr& result, const QVariant& response) {
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response))
                data = kit::wrap(makeModel<session::Profile>(response.toMap()));
            if (completion) completion(result, data);
        });
}

} // namespace net
