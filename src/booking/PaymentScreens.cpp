/*
 * Enters eight screen classes into the registry passed in, each under its class name as text,
 * without the namespace. Nothing is kept here: one call runs through all the registrations, and
 * the registry stays the caller's.
 */
#include "PaymentScreens.h"

#include "JiaHaoViewController.h"
#include "OrderInfoViewController.h"
#include "OrderListViewController.h"
#include "PayTypeViewController.h"
#include "SubscribeDetailViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

// The compiler checks the type but not the text beside it, so renaming a class leaves its key as
// it was.
void registerPaymentScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<booking::PayTypeViewController>(QStringLiteral("PayTypeViewController"));
    registry.registerClass<booking::SubscribeOrderListViewController>(QStringLiteral("SubscribeOrderListViewController"));
    registry.registerClass<booking::DenghoOrderListViewController>(QStringLiteral("DenghoOrderListViewController"));
    registry.registerClass<booking::SubscribeDetailViewController>(QStringLiteral("SubscribeDetailViewController"));
    registry.registerClass<booking::SubscribeOrderInfoViewController>(QStringLiteral("SubscribeOrderInfoViewController"));
    registry.registerClass<booking::DenghoOrderInfoViewController>(QStringLiteral("DenghoOrderInfoViewController"));
    registry.registerClass<booking::JiaHaoViewController>(QStringLiteral("JiaHaoViewController"));
    registry.registerClass<booking::MyJiaHaoViewController>(QStringLiteral("MyJiaHaoViewController"));
}
