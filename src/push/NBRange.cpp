/*
 * Takes both ids unconverted and the count as an unsigned number, leaving other keys to the base.
 */
#include "NBRange.h"

bool NBRange::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("startId")) startId = value;
    else if (key == QLatin1String("endId")) endId = value;
    else if (key == QLatin1String("count")) count = unsigned64Of(value);
    else return NBResponse::setValueForKey(key, value);
    return true;
}
