/*
 * Turns one recommended-doctor dictionary of a reply into an Expert: the base class takes the
 * dictionary first, then each key is copied into the field of the same name.
 */
#include "Expert.h"

namespace doctors {

void Expert::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    // The id and name keep their keys' names here, where Doctor holds the same keys as ID and
    // name.
    net::copyPresent(dict, "doctorId", doctorId);
    net::copyPresent(dict, "doctorName", doctorName);
    net::copyPresent(dict, "doctorTechnicalTitle", doctorTechnicalTitle);
    net::copyPresent(dict, "doctorAcademicTitle", doctorAcademicTitle);
    net::copyPresent(dict, "hospitalId", hospitalId);
    net::copyPresent(dict, "hospitalName", hospitalName);
    net::copyPresent(dict, "departmentId", departmentId);
    net::copyPresent(dict, "departmentName", departmentName);
    net::copyPresent(dict, "doctorPhoto", doctorPhoto);
    net::copyPresent(dict, "feature", feature);
    net::copyPresent(dict, "introduction", introduction);
    net::copyPresent(dict, "doctorRule", doctorRule);
    net::copyPresent(dict, "slogan", slogan);
    net::copyPresent(dict, "openRuleDes", openRuleDes);
}

} // namespace doctors
