#pragma once
// The visit details of an order being composed (first visit, reason,
// confirmation, time section, visit type, escort): a slot for each choice,
// with an index and a value. Nothing fills or reads it yet; an order being
// composed holds at most one.

#include "TimeSection.h"

#include "kit/foundation/Value.h"

#include <QString>
#include <memory>

namespace booking {

class TreatInfo : public kit::Object {
public:
    TreatInfo() = default;

    qint64 firstVisitIndex = 0;
    QString firstVisit;
    qint64 visitReasonIndex = 0;
    QString visitReason;
    QString visitReasonDesc;
    qint64 confirmIndex = 0;
    QString confirm;
    QString confirmDesc;
    qint64 timeSectionIndex = 0;
    TimeSectionPtr timeSection;
    // A session::RequireConfig; held as an object because the visit-type
    // record lives in the core, above this library.
    kit::ObjectPtr requireConfig;
    qint64 hasEscort = 0;
};

using TreatInfoPtr = std::shared_ptr<TreatInfo>;

} // namespace booking
