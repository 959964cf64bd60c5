#pragma once
// The one filling rule of this subsystem's reply records: a key's value is
// stored when it is neither absent nor null, exactly as the reply gives it
// (an empty text is a value); otherwise the field keeps its initial value.

#include "net/DataTools.h"

#include <QVariant>
#include <QVariantMap>

namespace doctors::fields {

inline void take(const QVariantMap& dict, const char* key, QVariant& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!net::DataTools::isEmpty(value)) field = value;
}

inline void takeInt(const QVariantMap& dict, const char* key, int& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!net::DataTools::isEmpty(value)) field = kit::intValue(value);
}

inline void takeLongLong(const QVariantMap& dict, const char* key, qint64& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!net::DataTools::isEmpty(value)) field = kit::longLongValue(value);
}

} // namespace doctors::fields
