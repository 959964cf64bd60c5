/*
 * Copies a body part's id and name out of one reply object.
 */
#include "BodyPart.h"

namespace triage {

void BodyPart::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "partId", ID);
    net::copyPresent(dict, "partName", name);
}

} // namespace triage
