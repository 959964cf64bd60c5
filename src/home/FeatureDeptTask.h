#pragma once
// The department detail read as a featured department (FeatureDept) when
// code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class FeatureDeptTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/hospital/department/getdepartmentbyhospdeptid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
