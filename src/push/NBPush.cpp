/*
 * Fills a push key by key, leaving unknown keys to NBResponse. The context is stored unparsed,
 * because context() reads it on demand.
 */
#include "NBPush.h"

bool NBPush::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("module")) module = textOf(value);
    else if (key == QLatin1String("media")) media = textOf(value);
    else if (key == QLatin1String("context")) m_context = value;
    else if (key == QLatin1String("ts")) ts = unsigned64Of(value);
    else if (key == QLatin1String("date")) date = value;
    else return NBResponse::setValueForKey(key, value);
    return true;
}
