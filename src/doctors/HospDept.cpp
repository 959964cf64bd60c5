#include "HospDept.h"

#include "RecordFields.h"

namespace doctors {

void HospDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    fields::take(dict, "hospitalId", hospitalId);
    fields::take(dict, "hospitalName", hospitalName);
    fields::take(dict, "departmentId", departmentId);
    fields::take(dict, "departmentName", departmentName);
}

} // namespace doctors
