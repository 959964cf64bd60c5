#pragma once
// The departments of one clinic group ("clinicType" 0 expert, 1 specialist)
// on the second client: an array of Department from "items" when code and
// flag read 0. Keeps its operation until its next start, so a screen that
// asks for both groups at once holds two of these.

#include "net/TaskBase.h"

class GetDepartListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/staticshiftcase/departlist.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
