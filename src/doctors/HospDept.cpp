/*
 * Fills a department record with the ids and names of hospital and department, after the base
 * class has read the reply.
 */
#include "HospDept.h"

#include "net/ReplyFields.h"

namespace doctors {

void HospDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::fields::take(dict, "hospitalId", hospitalId);
    net::fields::take(dict, "hospitalName", hospitalName);
    net::fields::take(dict, "departmentId", departmentId);
    net::fields::take(dict, "departmentName", departmentName);
}

} // namespace doctors
