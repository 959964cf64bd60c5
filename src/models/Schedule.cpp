/*
 * Reads one outpatient slot from a reply dictionary; shiftCaseId becomes ID, and the hospDept keys
 * go to fields spelled hosDept.
 */
#include "Schedule.h"

namespace doctors {

void Schedule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "shiftCaseId", ID);
    net::copyPresent(dict, "price", price);
    net::copyPresent(dict, "date", date);
    net::copyPresent(dict, "apm", apm);
    net::copyPresent(dict, "hospDeptId", hosDeptId);
    net::copyPresent(dict, "hospDeptName", hosDeptName);
    net::copyPresent(dict, "clinicType", clinicType);
    net::copyPresent(dict, "orderNum", orderNum);
    // The one field here that is an int, so a 4 in the reply compares equal to
    // ScheduleStatusBookable.
    net::copyPresent(dict, "status", status);
}

} // namespace doctors
