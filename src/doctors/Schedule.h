#pragma once
// One outpatient schedule slot (shift case) as the booking flow carries it.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace doctors {

class Schedule : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;   // "shiftCaseId", as the reply gives it
};

using SchedulePtr = std::shared_ptr<Schedule>;

} // namespace doctors
