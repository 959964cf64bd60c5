#include "DataTools.h"

namespace net {

bool DataTools::isEmpty(const QVariant& value) {
    return kit::isAbsent(value) || kit::isNull(value);
}

QVariant DataTools::extractList(const QVariant& reply, const ModelFactory& itemClass, const QString& key) {
    if (!kit::isMap(reply)) return {};
    const QVariant items = reply.toMap().value(key);
    if (isEmpty(items) || !kit::isList(items)) return {};
    QVariantList out;
    for (const QVariant& element : items.toList()) {
        if (!kit::isMap(element)) continue;
        out.append(kit::wrap(itemClass(element.toMap())));
    }
    return out;
}

} // namespace net
