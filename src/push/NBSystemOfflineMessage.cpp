/*
 * Fills an offline item, keeping json raw because its getter parses text on each read; unknown
 * keys go to the base.
 */
#include "NBSystemOfflineMessage.h"

bool NBSystemOfflineMessage::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("json")) m_json = value;
    else if (key == QLatin1String("type")) type = kit::longLongValue(value);
    else if (key == QLatin1String("ts")) ts = value;
    else if (key == QLatin1String("ssource")) ssource = value;
    else return NBResponse::setValueForKey(key, value);
    return true;
}
