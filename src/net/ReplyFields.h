#pragma once
// The filling rule of reply models: a key's value is taken when it is
// neither absent nor null (an empty text is a value), as the reply gives it
// or read as an integer; otherwise the field keeps its start value.

#include "DataTools.h"

#include <QVariant>
#include <QVariantMap>

namespace net::fields {

inline void take(const QVariantMap& dict, const char* key, QVariant& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!DataTools::isEmpty(value)) field = value;
}

inline void takeInt(const QVariantMap& dict, const char* key, int& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!DataTools::isEmpty(value)) field = kit::intValue(value);
}

inline void takeLongLong(const QVariantMap& dict, const char* key, qint64& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!DataTools::isEmpty(value)) field = kit::longLongValue(value);
}

} // namespace net::fields
