#include "Schedule.h"

#include "net/ReplyFields.h"

namespace doctors {

std::shared_ptr<Schedule> Schedule::fromDict(const QVariantMap& dict) {
    auto schedule = std::make_shared<Schedule>();
    schedule->initWithDict(dict);
    return schedule;
}

void Schedule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    using net::fields::take;
    take(dict, "shiftCaseId", ID);
    take(dict, "price", price);
    take(dict, "date", date);
    take(dict, "apm", apm);
    take(dict, "hospDeptId", hosDeptId);
    take(dict, "hospDeptName", hosDeptName);
    take(dict, "clinicType", clinicType);
    take(dict, "orderNum", orderNum);
    net::fields::takeInt(dict, "status", status);
}

} // namespace doctors
