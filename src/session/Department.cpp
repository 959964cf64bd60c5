/*
 * Reads a department from either of two reply spellings, choosing the key for the id and for the
 * name independently.
 */
#include "Department.h"

#include "util/StrUtils.h"

namespace session {

using util::StrUtils;

void Department::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    // An empty "deptId" falls through to "id"; when both are empty, ID keeps its earlier value.
    if (!StrUtils::isEmpty(dict.value("deptId"))) ID = dict.value("deptId");
    else if (!StrUtils::isEmpty(dict.value("id"))) ID = dict.value("id");
    if (!StrUtils::isEmpty(dict.value("deptName"))) name = dict.value("deptName");
    else if (!StrUtils::isEmpty(dict.value("name"))) name = dict.value("name");
}

} // namespace session
