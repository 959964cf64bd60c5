/*
 * Takes the slot's id from the reply's "shiftCaseId".
 */
#include "Schedule.h"

namespace doctors {

void Schedule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "shiftCaseId", ID);
}

} // namespace doctors
