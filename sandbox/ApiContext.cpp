#include "ApiContext.h"

#include "kit/foundation/Value.h"

namespace sandbox {

bool ApiContext::has(const QString& key) const {
    const QVariant v = params.value(key);
    return !kit::isAbsent(v) && !kit::isNull(v);
}

QString ApiContext::text(const QString& key) const { return kit::stringValue(params.value(key)); }

qint64 ApiContext::integer(const QString& key, qint64 fallback) const {
    if (!has(key)) return fallback;
    const QVariant v = params.value(key);
    if (kit::isText(v)) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    if (kit::isNumber(v) || kit::isBool(v)) return kit::longLongValue(v);
    return fallback;
}

} // namespace sandbox
