#pragma once
// A department's doctors, one page at a time: a List of Doctor, from "items"
// for appointments and the search, from "doctors" for same-day registration,
// when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class DoctorListTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/doctor/doctorsearch/list.json"); }
    static QString denghoPath() { return QStringLiteral("/doctor/registereddoctor/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion);

private:
    void post(const QString& path, const QVariantMap& params, const Completion& completion, const char* key);
};
