#pragma once
// One department's detail by "hospDeptId": a DepartmentInfo built from the
// whole reply when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class DepartmentTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/hospital/department/getdepartmentbyhospdeptid.json"); }
    void departmentTaskWithParams(const QVariantMap& params, Completion completion);
};
