#pragma once
// The booking rules of a department ({"hospDeptId"}): a SubscribeRule when
// code and flag read 0. Keeps its operation: a new start cancels the one
// still running, whose caller hears -9999.

#include "net/TaskBase.h"

class SubscribeRuleTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/hospital/department/getdepartmentbyhospdeptid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
