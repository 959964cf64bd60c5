#pragma once
// The department detail read as a featured department: featureFlag 0 marks
// a featured department (also when the reply has none), 1 a plain one.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

class FeatureDept : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant hospDeptId;
    QVariant hospDeptName;
    QVariant hospitalId;
    QVariant hospDeptRule;
    QVariant stdDeptId;
    QVariant stdDeptName;
    QVariant category;
    QVariant subCategory;
    int featureFlag = 0;    // integer reading of "featureFlag"
    int recommType = 0;
    int expetrtCount = 0;
    QVariant hospDeptIntroduction;
};

using FeatureDeptPtr = std::shared_ptr<FeatureDept>;
