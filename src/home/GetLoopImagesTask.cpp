/*
 * Posts for the banners, turns each entry under "items" into a LoopImage and hands the wrapped
 * list on beside the unchanged result.
 */
#include "GetLoopImagesTask.h"

#include "LoopImage.h"

#include "net/VantoroHttpClientNew.h"

namespace home {

void GetLoopImagesTask::startTaskWithParams(const QVariantMap& params, Completion completion) {
    TaskBase::startTaskWithParams(params, completion);
    run([&](Reply reply) {
            return net::VantoroHttpClientNew::shareClient().POST(QStringLiteral("/hospital/hospitalarticle/getbanner.json"),
                                                                 params, std::move(reply));
        },
        true, [completion](const net::ResultPtr& result, const QVariant& response) {
            // Stays invalid after a failure or a reply that is not a map; a good reply without
            // items gives an empty list instead.
            QVariant data;
            if (codeAndFlagZero(result) && kit::isMap(response)) {
                QVariantList banners;
                for (const QVariant& item : response.toMap().value(QStringLiteral("items")).toList())
                    banners.append(kit::wrap(net::makeModel<LoopImage>(item.toMap())));
                data = banners;
            }
            if (completion) completion(result, data);
        });
}

} // namespace home
