#include "FeatureDept.h"

#include "DeptDetailFields.h"

void FeatureDept::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    takeDeptDetailTexts(dict, *this);
    net::fields::takeInt(dict, "featureFlag", featureFlag);
    net::fields::takeInt(dict, "recommType", recommType);
    net::fields::takeInt(dict, "expetrtCount", expetrtCount);
    net::fields::take(dict, "hospDeptIntroduction", hospDeptIntroduction);
}
