#pragma once
// A recommended doctor of a department; fields named as the reply's keys.
// The doctor pages, the featured-department view and page read it.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace doctors {

class Expert : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant doctorId;
    QVariant doctorName;
    QVariant doctorTechnicalTitle;
    QVariant doctorAcademicTitle;
    QVariant hospitalId;
    QVariant hospitalName;
    QVariant departmentId;
    QVariant departmentName;
    QVariant doctorPhoto;
    QVariant feature;
    QVariant introduction;
    QVariant doctorRule;
    QVariant slogan;
    QVariant openRuleDes;   // the doctor's clinic-time text
};

using ExpertPtr = std::shared_ptr<Expert>;

} // namespace doctors
