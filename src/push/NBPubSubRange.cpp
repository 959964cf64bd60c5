/*
 * Takes the three node keys itself and passes any other, such as the range limits, on to NBRange.
 */
#include "NBPubSubRange.h"

bool NBPubSubRange::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("recordId")) recordId = unsigned64Of(value);
    else if (key == QLatin1String("pid")) pid = unsigned64Of(value);
    else if (key == QLatin1String("ruid")) ruid = unsigned64Of(value);
    else return NBRange::setValueForKey(key, value);
    return true;
}
