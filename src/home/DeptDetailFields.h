#pragma once
// The texts a department's detail reply shares between its two readings
// (DepartmentInfo and FeatureDept).

#include "net/ReplyFields.h"

template <class Detail>
void takeDeptDetailTexts(const QVariantMap& dict, Detail& d) {
    using net::fields::take;
    take(dict, "hospDeptId", d.hospDeptId);
    take(dict, "hospDeptName", d.hospDeptName);
    take(dict, "hospitalId", d.hospitalId);
    take(dict, "hospDeptRule", d.hospDeptRule);
    take(dict, "stdDeptId", d.stdDeptId);
    take(dict, "stdDeptName", d.stdDeptName);
    take(dict, "category", d.category);
    take(dict, "subCategory", d.subCategory);
}
