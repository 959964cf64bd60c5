#include "AppScreens.h"

#include "account/AccountScreens.h"
#include "booking/BookingScreens.h"
#include "booking/PaymentScreens.h"
#include "doctors/DoctorsScreens.h"
#include "home/HomeScreens.h"
#include "patients/PatientScreens.h"
#include "push/PushScreens.h"
#include "triage/TriageScreens.h"

void registerAppScreens(kit::ViewControllerRegistry& registry) {
    registerPushScreens(registry);
    registerHomeScreens(registry);
    registerAccountScreens(registry);
    registerPatientScreens(registry);
    registerDoctorsScreens(registry);
    registerBookingScreens(registry);
    registerPaymentScreens(registry);
    registerTriageScreens(registry);
}
