#pragma once
// One doctor's bookable slots: an array of Schedule from "items" when code
// and flag read 0 (no "items": no data). Both entries are the same request.
// Keeps its operation: a new start cancels the one still running.

#include "net/TaskBase.h"

class ScheduleListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/doctor/doctorshiftcase/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion);
};
