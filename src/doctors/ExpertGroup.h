#pragma once
// The merged search's records: the result, its one expert group (a team of
// doctors working on certain diseases, with a home page on the web), a
// disease (also the item of the search suggestions) and a module's display
// rule. Fields keep what the reply gives; absent or null keys leave them
// empty (texts, lists) or 0.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace doctors {

class Disease : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant uuid;   // "uuid", replaced by a present "diseaseId"
    QVariant name;   // "name", replaced by a present "diseaseName"
    QVariant type;   // "type"
};
using DiseasePtr = std::shared_ptr<Disease>;

class ExpertGroup : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    qint64 teamId = 0;           // "teamId", integer reading
    QVariant teamName;           // "teamName"
    QVariant teamIntroduction;   // "teamIntroduction"
    QVariant teamUrl;            // "url": the group's home page
    QVariant leadDoctorId;       // "leadDoctorId"
    QVariant leadDoctorPhoto;    // "leadDoctorPhoto"
    int number = 0;              // "number", integer reading
    QVariant memberList;         // "memberList": wrapped Doctor records
    QVariant diseaseList;        // "diseaseList": wrapped Disease records
};
using ExpertGroupPtr = std::shared_ptr<ExpertGroup>;

class ModuleShowRule : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant module;
    int sort = 0;
    bool isView = false;
    bool hasMore = false;
};

class ExpertGroupResult : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    ExpertGroupPtr expetGroup;    // "expertGroup" (a dictionary)
    QVariant expertList;          // "expertList": wrapped Doctor records
    QVariant moduleShowResults;   // "moduleShowRuleList": wrapped ModuleShowRule records
};
using ExpertGroupResultPtr = std::shared_ptr<ExpertGroupResult>;

} // namespace doctors
