/*
 * Passes one registry, owned by the caller, through the registration function of each subsystem,
 * so a single call makes all their screens known. Nothing is created or kept here.
 */
#include "AppScreens.h"

#include "account/AccountScreens.h"
#include "booking/BookingScreens.h"
#include "booking/PaymentScreens.h"
#include "doctors/DoctorsScreens.h"
#include "home/HomeScreens.h"
#include "patients/PatientScreens.h"
#include "push/PushScreens.h"
#include "records/RecordsScreens.h"
#include "triage/TriageScreens.h"

void registerAppScreens(kit::ViewControllerRegistry& registry) {
    registerPushScreens(registry);
    registerHomeScreens(registry);
    registerAccountScreens(registry);
    registerPatientScreens(registry);
    registerDoctorsScreens(registry);
    registerBookingScreens(registry);
    registerPaymentScreens(registry);
    registerRecordsScreens(registry);
    registerTriageScreens(registry);
}
