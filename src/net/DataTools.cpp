/*
 * A thin layer over isPresent and makeModelList that adds the check for a dictionary reply.
 */
#include "DataTools.h"

namespace net {

bool DataTools::isEmpty(const QVariant& value) {
    return !isPresent(value);
}

QVariant DataTools::extractList(const QVariant& reply, const ModelFactory& itemClass, const QString& key) {
    if (!kit::isMap(reply)) return {};
    return makeModelList(reply.toMap().value(key), itemClass);
}

} // namespace net
