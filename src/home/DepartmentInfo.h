#pragma once
// One department's detail as texts; the doctor pages show its booking rule.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

class DepartmentInfo : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant hospDeptId;
    QVariant hospDeptName;
    QVariant hospitalId;
    QVariant hospDeptRule;   // the department's booking-rule text
    QVariant stdDeptId;
    QVariant stdDeptName;
    QVariant category;
    QVariant subCategory;
    QVariant featureFlag;    // as the reply gives it
    QVariant recommType;
    QVariant expetrtCount;   // key spelled so by the back-end
};

using DepartmentInfoPtr = std::shared_ptr<DepartmentInfo>;
