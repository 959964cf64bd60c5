#pragma once
// The answer to one question: {"diagnoseUuid", "isSelect"} in, the next
// node (a Diagnose from "diagnoseItem") out when code and flag read 0.
// Keeps no operation.

#include "net/TaskBase.h"

namespace triage {

class DiagnoseChooseTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/triage/choosediagnose.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace triage
