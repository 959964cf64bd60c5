#pragma once
// The order configuration of a schedule for a patient ({"shiftCaseId",
// "patientId"}): an OrderResult built from the whole reply when code and flag
// read 0. Appointment and same-day have a path each. Keeps no operation.

#include "net/TaskBase.h"

class OrderResultTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/order/orderconfig/getconfig.json"); }
    static QString denghoPath() { return QStringLiteral("/order/orderconfig/getconfigfordengho.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion);

private:
    void post(const QString& path, const QVariantMap& params, Completion completion);
};
