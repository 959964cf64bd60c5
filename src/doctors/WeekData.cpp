/*
 * Reads one weekday and its half-days, each of them decoded by TimeData.
 */
#include "WeekData.h"

void WeekData::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "week", week);
    timedatas = net::modelsOf<TimeData>(net::modelList<TimeData>(dict.value(QStringLiteral("timeDatas"))));
}
