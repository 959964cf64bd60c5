/*
 * Resets one order's choices in place, leaving `hosDeptId`, `bImmediately` and `selectedDoctor` as
 * they were.
 */
#include "OrderInfo.h"

namespace session {

void OrderInfo::clear() {
    selectedSchedule.reset();
    orderCheckMobile = QVariant();
    orderCheckCode = QVariant();
    selectedContact.reset();
    treatInfo.reset();
    clinicTypeId = QVariant();
    clinicType = QVariant();
}

} // namespace session
