#include "Schedule.h"

namespace doctors {

std::shared_ptr<Schedule> Schedule::fromDict(const QVariantMap& dict) {
    auto schedule = std::make_shared<Schedule>();
    schedule->initWithDict(dict);
    return schedule;
}

void Schedule::initWithDict(const QVariantMap& dict) {
    const QVariant id = dict.value(QStringLiteral("shiftCaseId"));
    if (!kit::isAbsent(id) && !kit::isNull(id)) ID = id;
}

} // namespace doctors
