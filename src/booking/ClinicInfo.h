#pragma once
// Six texts describing a visit type: the type, whether it is a first visit,
// the visit reason and the confirmation, the last two with a description.
// Nothing fills or reads it yet; it is kept beside TreatInfo.

#include "kit/foundation/Value.h"

#include <QString>
#include <memory>

namespace booking {

class ClinicInfo : public kit::Object {
public:
    ClinicInfo() = default;

    QString visitiType;
    QString hasFirstVisit;
    QString visitReason;
    QString visitReasonDesc;
    QString hasConfirm;
    QString hasConfirmDesc;
};

using ClinicInfoPtr = std::shared_ptr<ClinicInfo>;

} // namespace booking
