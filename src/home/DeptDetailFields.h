#pragma once
// The texts a department's detail reply shares between its two readings
// (DepartmentInfo and FeatureDept).

#include "net/ModelBase.h"

template <class Detail>
void takeDeptDetailTexts(const QVariantMap& dict, Detail& d) {
    net::copyPresent(dict, "hospDeptId", d.hospDeptId);
    net::copyPresent(dict, "hospDeptName", d.hospDeptName);
    net::copyPresent(dict, "hospitalId", d.hospitalId);
    net::copyPresent(dict, "hospDeptRule", d.hospDeptRule);
    net::copyPresent(dict, "stdDeptId", d.stdDeptId);
    net::copyPresent(dict, "stdDeptName", d.stdDeptName);
    net::copyPresent(dict, "category", d.category);
    net::copyPresent(dict, "subCategory", d.subCategory);
}
