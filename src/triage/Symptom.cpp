/*
 * Fills a symptom from the back-end's keys, after the base class has read the same map.
 */
#include "Symptom.h"

namespace triage {

void Symptom::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "symptomUuid", uuid);
    net::copyPresent(dict, "symptomName", name);
    net::copyPresent(dict, "symptomContent", content);
}

} // namespace triage
