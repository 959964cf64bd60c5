#pragma once
// A department's fixed weekly clinic plan ("deptId") on the second client: a
// MenZhen when code and flag read 0. Keeps its operation: a new start
// cancels the one still running.

#include "net/TaskBase.h"

class GetKeShiPaiBanTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/staticshiftcase/deptshiftlist.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
