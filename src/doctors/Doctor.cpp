#include "Doctor.h"

#include "net/ReplyFields.h"

namespace doctors {

std::shared_ptr<Doctor> Doctor::fromDict(const QVariantMap& dict) {
    auto doctor = std::make_shared<Doctor>();
    doctor->initWithDict(dict);
    return doctor;
}

void Doctor::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    using net::fields::take;
    take(dict, "doctorId", ID);
    take(dict, "doctorName", name);
    take(dict, "doctorTechnicalTitle", techicalTitle);
    take(dict, "doctorAcademicTitle", academicalTitle);
    take(dict, "doctorPhoto", photo);
    take(dict, "feature", feature);
    take(dict, "introduction", introduction);
    take(dict, "departmentId", deptId);
    take(dict, "departmentName", deptName);
    take(dict, "hospitalId", hospitalId);
    take(dict, "hospitalName", hospitalName);
    take(dict, "doctorRule", rule);
    take(dict, "haoyuanDetailStatus", doctorHaoyuanStatus);
    take(dict, "haoyuanDetailStatusForDay", doctorHaoyuanStatusForDay);
    take(dict, "teamName", teamName);
    hospDeptList = net::DataTools::extractList<HospDept>(dict, QStringLiteral("hospDeptList"));
    teamList = net::DataTools::extractList<ExpertTeam>(dict, QStringLiteral("teamList"));
}

QList<HospDeptPtr> Doctor::hospDepts() const { return net::DataTools::models<HospDept>(hospDeptList); }

QList<ExpertTeamPtr> Doctor::teams() const { return net::DataTools::models<ExpertTeam>(teamList); }

} // namespace doctors
