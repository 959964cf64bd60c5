#pragma once
// One bookable outpatient slot (shift case). `status` is a ScheduleStatus,
// 0 when the reply has none; the other fields hold the reply's values.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace doctors {

enum ScheduleStatus {
    ScheduleStatusClosed = 0,      // "截止"
    ScheduleStatusSuspended = 1,   // "停诊"
    ScheduleStatusStopped = 2,     // "停止"
    ScheduleStatusFull = 3,        // "约满"
    ScheduleStatusBookable = 4,    // "预约": the only state a slot can be picked in
    ScheduleStatusNotOpen = 5,     // "未开"
};

class Schedule : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;            // "shiftCaseId"
    QVariant price;         // "price", hundredths of a yuan
    QVariant date;          // "date", "yyyy-MM-dd"
    QVariant apm;           // "apm", the half-day text
    QVariant hosDeptId;     // "hospDeptId"
    QVariant hosDeptName;   // "hospDeptName"
    QVariant clinicType;    // "clinicType"
    QVariant orderNum;      // "orderNum"
    int status = ScheduleStatusClosed;   // "status", integer reading
};

using SchedulePtr = std::shared_ptr<Schedule>;

} // namespace doctors
