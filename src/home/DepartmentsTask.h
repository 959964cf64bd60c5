#pragma once
// The hospital's department groups: an array of StandardDept from "depts"
// when code and flag read 0. The appointment and browsing lists use the
// first entry, the same-day list the second. Keeps no operation.

#include "net/TaskBase.h"

class DepartmentsTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/hospital/department/listbyhospitalid.json"); }
    static QString denghoPath() { return QStringLiteral("/external/dept/queryForDengho.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion);

private:
    void post(const QString& path, const QVariantMap& params, const Completion& completion);
};
