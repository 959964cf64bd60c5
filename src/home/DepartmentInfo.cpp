/*
 * Reads a department's detail in three steps: the base class, the texts shared with FeatureDept,
 * then three values kept as variants without conversion.
 */
#include "DepartmentInfo.h"

#include "DeptDetailFields.h"

void DepartmentInfo::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    takeDeptDetailTexts(dict, *this);
    net::copyPresent(dict, "featureFlag", featureFlag);
    net::copyPresent(dict, "recommType", recommType);
    net::copyPresent(dict, "expetrtCount", expetrtCount);
}
