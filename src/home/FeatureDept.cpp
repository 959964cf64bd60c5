/*
 * Reads the same kind of reply as DepartmentInfo, but turns the feature flag into an integer and
 * also takes the introduction text.
 */
#include "FeatureDept.h"

#include "DeptDetailFields.h"

void FeatureDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    takeDeptDetailTexts(dict, *this);
    net::copyPresent(dict, "featureFlag", featureFlag, [](const QVariant& v) { return kit::intValue(v); });
    net::copyPresent(dict, "recommType", recommType);
    net::copyPresent(dict, "expetrtCount", expetrtCount);
    net::copyPresent(dict, "hospDeptIntroduction", hospDeptIntroduction);
}
