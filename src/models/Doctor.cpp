/*
 * Fills a doctor record from a reply dictionary, after the base class has read its part. The two
 * nested arrays are turned into model records while reading, and hospDepts and teams later give
 * those stored records back as typed lists, so they depend on initWithDict having run.
 */
#include "Doctor.h"

namespace doctors {

void Doctor::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    // Several keys and fields differ in name, such as "departmentId" and deptId, so renaming a
    // field must leave its key alone.
    net::copyPresent(dict, "doctorId", ID);
    net::copyPresent(dict, "doctorName", name);
    net::copyPresent(dict, "doctorTechnicalTitle", techicalTitle);
    net::copyPresent(dict, "doctorAcademicTitle", academicalTitle);
    net::copyPresent(dict, "doctorPhoto", photo);
    net::copyPresent(dict, "feature", feature);
    net::copyPresent(dict, "introduction", introduction);
    net::copyPresent(dict, "departmentId", deptId);
    net::copyPresent(dict, "departmentName", deptName);
    net::copyPresent(dict, "hospitalId", hospitalId);
    net::copyPresent(dict, "hospitalName", hospitalName);
    net::copyPresent(dict, "doctorRule", rule);
    net::copyPresent(dict, "haoyuanDetailStatus", doctorHaoyuanStatus);
    net::copyPresent(dict, "haoyuanDetailStatusForDay", doctorHaoyuanStatusForDay);
    net::copyPresent(dict, "teamName", teamName);
    net::copyPresent(dict, "hospDeptList", hospDeptList, net::modelList<HospDept>);
    net::copyPresent(dict, "teamList", teamList, net::modelList<ExpertTeam>);
}

QList<HospDeptPtr> Doctor::hospDepts() const { return net::modelsOf<HospDept>(hospDeptList); }

QList<ExpertTeamPtr> Doctor::teams() const { return net::modelsOf<ExpertTeam>(teamList); }

} // namespace doctors
