#pragma once
// The recommended doctors of a department ("hospDeptId"): an array of Expert
// from "items" when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class ExpertTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/doctor/recommenddoctor/list.json"); }
    void startExpertTaskWithParams(const QVariantMap& params, Completion completion);
};
