/*
 * Turns the merged search's reply into nested records: the result builds its group, doctors and
 * display rules, and the group builds its members and diseases in turn. Each level hands the
 * dictionary to ModelBase first and then copies its own keys.
 */
#include "ExpertGroup.h"

#include "models/Doctor.h"

namespace doctors {

void Disease::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "uuid", uuid);
    // Read after "uuid" so that it wins: with "uuid" 7 and "diseaseId" 9 the field ends as 9. The
    // name pair below depends on the same order.
    net::copyPresent(dict, "diseaseId", uuid);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "diseaseName", name);
    net::copyPresent(dict, "type", type);
}

void ExpertGroup::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "teamId", teamId);
    net::copyPresent(dict, "teamName", teamName);
    net::copyPresent(dict, "teamIntroduction", teamIntroduction);
    net::copyPresent(dict, "url", teamUrl);
    net::copyPresent(dict, "leadDoctorId", leadDoctorId);
    net::copyPresent(dict, "leadDoctorPhoto", leadDoctorPhoto);
    net::copyPresent(dict, "number", number);
    net::copyPresent(dict, "memberList", memberList, net::modelList<Doctor>);
    net::copyPresent(dict, "diseaseList", diseaseList, net::modelList<Disease>);
}

void ModuleShowRule::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "module", module);
    net::copyPresent(dict, "sort", sort);
    net::copyPresent(dict, "isView", isView);
    net::copyPresent(dict, "hasMore", hasMore);
}

void ExpertGroupResult::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    // A value that is not a dictionary leaves the pointer as it was, null in a fresh result, so
    // readers have to check it.
    const QVariant group = dict.value(QStringLiteral("expertGroup"));
    if (kit::isMap(group)) expetGroup = net::makeModel<ExpertGroup>(group.toMap());
    net::copyPresent(dict, "expertList", expertList, net::modelList<Doctor>);
    net::copyPresent(dict, "moduleShowRuleList", moduleShowResults, net::modelList<ModuleShowRule>);
}

} // namespace doctors
