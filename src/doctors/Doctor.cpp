/*
 * Fills the base class's part first, then ID from "doctorId".
 */
#include "Doctor.h"

namespace doctors {

void Doctor::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "doctorId", ID);
}

} // namespace doctors
