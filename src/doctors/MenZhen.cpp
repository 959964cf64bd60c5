#include "MenZhen.h"

#include "net/DataTools.h"

void MenZhen::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant name = dict.value(QStringLiteral("deptName"));
    if (!net::DataTools::isEmpty(name)) deptName = kit::stringValue(name);
    weekDatas = net::DataTools::models<WeekData>(
        net::DataTools::extractList<WeekData>(dict, QStringLiteral("weekDatas")));
}
