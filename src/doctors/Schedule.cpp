#include "Schedule.h"

#include "net/DataTools.h"

namespace doctors {

std::shared_ptr<Schedule> Schedule::fromDict(const QVariantMap& dict) {
    auto schedule = std::make_shared<Schedule>();
    schedule->initWithDict(dict);
    return schedule;
}

void Schedule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant id = dict.value(QStringLiteral("shiftCaseId"));
    if (!net::DataTools::isEmpty(id)) ID = id;
}

} // namespace doctors
