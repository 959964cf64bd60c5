/*
 * Fills one doctor record from a reply dictionary, after ModelBase has read the same dictionary.
 * Each field comes from the key of its own name, but the keys are plain texts, so renaming a field
 * must not change its key.
 */
#include "Expert.h"

#include "net/ReplyFields.h"

namespace doctors {

void Expert::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    using net::fields::take;
    take(dict, "doctorId", doctorId);
    take(dict, "doctorName", doctorName);
    take(dict, "doctorTechnicalTitle", doctorTechnicalTitle);
    take(dict, "doctorAcademicTitle", doctorAcademicTitle);
    take(dict, "hospitalId", hospitalId);
    take(dict, "hospitalName", hospitalName);
    take(dict, "departmentId", departmentId);
    take(dict, "departmentName", departmentName);
    take(dict, "doctorPhoto", doctorPhoto);
    take(dict, "feature", feature);
    take(dict, "introduction", introduction);
    take(dict, "doctorRule", doctorRule);
    take(dict, "slogan", slogan);
    take(dict, "openRuleDes", openRuleDes);
}

} // namespace doctors
