#include "PaymentScreens.h"

#include "PayTypeViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerPaymentScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<booking::PayTypeViewController>(QStringLiteral("PayTypeViewController"));
}
