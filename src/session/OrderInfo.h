#pragma once
// A record of an order being composed. Screens declare one; the booking flow
// itself carries its choices in OrderInfoManager.

#include "Contact.h"
#include "models/TreatInfo.h"
#include "models/Doctor.h"
#include "models/Schedule.h"

namespace session {

class OrderInfo : public kit::Object {
public:
    // Forgets the choices of one order; keeps the department, the kind of
    // booking and the doctor.
    void clear();

    QVariant hosDeptId;
    bool bImmediately = false;   // a same-day registration
    doctors::DoctorPtr selectedDoctor;
    doctors::SchedulePtr selectedSchedule;
    QVariant orderCheckMobile;
    QVariant orderCheckCode;
    ContactPtr selectedContact;
    booking::TreatInfoPtr treatInfo;
    QVariant clinicTypeId;
    QVariant clinicType;
};

using OrderInfoPtr = std::shared_ptr<OrderInfo>;

} // namespace session
