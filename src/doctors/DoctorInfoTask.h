#pragma once
// One doctor's details: a Doctor built from the whole reply when code and flag
// read 0. Keeps its operation: a new start cancels the one still running.

#include "net/TaskBase.h"

class DoctorInfoTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/doctor/doctordetail/getinfobyid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};
