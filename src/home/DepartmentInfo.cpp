#include "DepartmentInfo.h"

#include "net/DataTools.h"

namespace {
void take(const QVariantMap& dict, const char* key, QVariant& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (!net::DataTools::isEmpty(value)) field = value;
}
} // namespace

void DepartmentInfo::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    take(dict, "hospDeptId", hospDeptId);
    take(dict, "hospDeptName", hospDeptName);
    take(dict, "hospitalId", hospitalId);
    take(dict, "hospDeptRule", hospDeptRule);
    take(dict, "stdDeptId", stdDeptId);
    take(dict, "stdDeptName", stdDeptName);
    take(dict, "category", category);
    take(dict, "subCategory", subCategory);
    take(dict, "featureFlag", featureFlag);
    take(dict, "recommType", recommType);
    take(dict, "expetrtCount", expetrtCount);
}
