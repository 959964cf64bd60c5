/*
 * Fills the plan from a reply and replaces its rows with new models.
 */
#include "MenZhen.h"

void MenZhen::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "deptName", deptName);
    weekDatas = net::modelsOf<WeekData>(net::modelList<WeekData>(dict.value(QStringLiteral("weekDatas"))));
}
