#include "DepartmentInfo.h"

#include "DeptDetailFields.h"

void DepartmentInfo::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    takeDeptDetailTexts(dict, *this);
    net::fields::take(dict, "featureFlag", featureFlag);
    net::fields::take(dict, "recommType", recommType);
    net::fields::take(dict, "expetrtCount", expetrtCount);
}
