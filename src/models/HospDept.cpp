/*
 * Reads one hospital and department pair from a reply dictionary, each key into the field of its
 * own name.
 */
#include "HospDept.h"

namespace doctors {

void HospDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "hospitalId", hospitalId);
    net::copyPresent(dict, "hospitalName", hospitalName);
    net::copyPresent(dict, "departmentId", departmentId);
    net::copyPresent(dict, "departmentName", departmentName);
}

} // namespace doctors
