#include "WeekData.h"

#include "net/DataTools.h"

void WeekData::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant w = dict.value(QStringLiteral("week"));
    if (!net::DataTools::isEmpty(w)) week = kit::intValue(w);
    timedatas = net::DataTools::models<TimeData>(
        net::DataTools::extractList<TimeData>(dict, QStringLiteral("timeDatas")));
}
