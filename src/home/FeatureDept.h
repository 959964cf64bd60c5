#pragma once
// The department detail read as a featured department: featureFlag 0 marks
// a featured department, 1 a plain one. A reply without the flag leaves it
// unknown, so only a department the back-end marks featured counts as one.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>
#include <optional>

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
    std::optional<int> featureFlag;   // integer reading of "featureFlag"; none when absent
    int recommType = 0;
    int expetrtCount = 0;
    QVariant hospDeptIntroduction;
};

using FeatureDeptPtr = std::shared_ptr<FeatureDept>;
