/*
 * Reads one half-day of the plan from a reply map, plain fields first, then the experts and their
 * joined names.
 */
#include "TimeData.h"

#include <QStringList>

void TimeData::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "timeType", timeType);
    net::copyPresent(dict, "timeTypeName", timeTypeName);
    net::copyPresent(dict, "haveShift", haveShift);
    const QVariant experts = net::modelList<MenzhenExpert>(dict.value(QStringLiteral("datas")));
    // Without a valid list, datas and expertNames both keep their earlier values.
    if (experts.isValid()) {
        datas = net::modelsOf<MenzhenExpert>(experts);
        QStringList names;
        for (const auto& expert : *datas) names.append(expert->expertName);
        expertNames = names.join(QStringLiteral(", "));
    }
}
