/*
 * Posts two hospital requests through one common path: the public methods only pick the address,
 * and post starts the task, sends the request and filters the reply.
 */
#include "HospitalTask.h"

#include "net/VantoroHttpClient.h"

namespace home {

void HospitalTask::hospitalTaskWithParams(const QVariantMap& params, Completion completion) {
    post(QStringLiteral("/hospital/hospitaldetail/getinfobyid.json"), params, std::move(completion));
}

void HospitalTask::articleTaskWithParams(const QVariantMap& params, Completion completion) {
    post(QStringLiteral("/common/hospitalarticle/geturl.json"), params, std::move(completion));
}

void HospitalTask::post(const QString& path, const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) { return net::VantoroHttpClient::shareClient().POST(path, params, std::move(reply)); }, false,
        [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays an invalid QVariant unless code and flag are zero and the reply is a map; the
            // completion is called in either case.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response)) data = response;
            if (completion) completion(result, data);
        });
}

} // namespace home
