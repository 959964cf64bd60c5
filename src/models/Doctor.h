#pragma once
// A doctor as the doctor lists, the search and the doctor pages receive it;
// the booking flow carries the chosen one. Fields hold the reply's values as
// given (absent or null keys leave them invalid); readers take texts with
// kit::stringValue and numbers with kit::intValue.

#include "ExpertTeam.h"
#include "HospDept.h"

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace doctors {

class Doctor : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;                          // "doctorId"
    QVariant name;                        // "doctorName"
    QVariant techicalTitle;               // "doctorTechnicalTitle"
    QVariant academicalTitle;             // "doctorAcademicTitle"
    QVariant photo;                       // "doctorPhoto"
    QVariant feature;                     // "feature"
    QVariant introduction;                // "introduction"
    QVariant deptId;                      // "departmentId"
    QVariant deptName;                    // "departmentName"
    QVariant hospitalId;                  // "hospitalId"
    QVariant hospitalName;                // "hospitalName"
    QVariant rule;                        // "doctorRule"
    QVariant doctorHaoyuanStatus;         // "haoyuanDetailStatus": 4 slots left
    QVariant doctorHaoyuanStatusForDay;   // "haoyuanDetailStatusForDay"
    QVariant teamName;                    // "teamName"
    // Wrapped HospDept / ExpertTeam records; invalid when the reply held no
    // array (an empty array gives an empty list).
    QVariant hospDeptList;                // "hospDeptList"
    QVariant teamList;                    // "teamList"

    // Slots are left: the slot state reads as the integer 4.
    bool hasSlotsLeft() const { return kit::intValue(doctorHaoyuanStatus) == 4; }
    // A team name longer than one character: the doctor opens on the
    // expert-team page.
    bool hasExpertTeam() const { return kit::stringValue(teamName).size() > 1; }
    QList<HospDeptPtr> hospDepts() const;
    QList<ExpertTeamPtr> teams() const;
};

using DoctorPtr = std::shared_ptr<Doctor>;

} // namespace doctors
