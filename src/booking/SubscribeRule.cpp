/*
 * Fills the three rule texts from a reply's map, after the base class has read it.
 */
#include "SubscribeRule.h"

namespace booking {

void SubscribeRule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "hospitalRule", hospRule);
    net::copyPresent(dict, "hospDeptRule", deptRule);
    net::copyPresent(dict, "doctorRule", doctorRule);
}

} // namespace booking
