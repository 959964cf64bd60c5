#include "BookingScreens.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerBookingScreens(kit::ViewControllerRegistry& registry) {
    (void)registry;
}
