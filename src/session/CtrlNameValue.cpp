/*
 * Fills an option from one reply dictionary; `selected`, `refEntry` and `ctrlId` are not read from
 * it.
 */
#include "CtrlNameValue.h"

namespace session {

void CtrlNameValue::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "value", value);
    net::copyPresent(dict, "ref", refEnrtyName);
    net::copyPresent(dict, "refValue", refValue);
}

} // namespace session
