#pragma once
// A department's pictures: a List of DeptPic from "items" when code and flag
// read 0. Keeps no operation.

#include "net/TaskBase.h"

class DeptPicTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/hospital/departmentpicture/listbyhospdeptid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
