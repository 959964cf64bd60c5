/*
 * Ties each booking screen class to a text key in the registry, so that a screen can be asked for
 * by name. The keys repeat the class names letter for letter, and each must match the name used by
 * whoever looks the screen up.
 */
#include "BookingScreens.h"

#include "ConfirmPickers.h"
#include "DenghoConfirmViewController.h"
#include "SubmitOrderVerifyCodeViewController.h"
#include "SubscribeConfirmViewController.h"
#include "SubscribeFeatureDetailViewController.h"
#include "SubscribeOrderCheckCodeViewController.h"
#include "SubscribeRuleViewController.h"
#include "VisitCardNOViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerBookingScreens(kit::ViewControllerRegistry& registry) {
    using namespace booking;
    // The key is a literal and does not follow the template argument: renaming the class alone
    // leaves the old key in force, and changing the key alone breaks lookups by the old one.
    registry.registerClass<SubscribeConfirmViewController>(QStringLiteral("SubscribeConfirmViewController"));
    registry.registerClass<DenghoConfirmViewController>(QStringLiteral("DenghoConfirmViewController"));
    // This and the next four are the pickers from ConfirmPickers.h, whose header lists their page
    // ids.
    registry.registerClass<TimeSectionViewController>(QStringLiteral("TimeSectionViewController"));
    registry.registerClass<FirstReturnVisitViewController>(QStringLiteral("FirstReturnVisitViewController"));
    registry.registerClass<NameValueSingleSelectViewController>(QStringLiteral("NameValueSingleSelectViewController"));
    registry.registerClass<PayOptionViewController>(QStringLiteral("PayOptionViewController"));
    registry.registerClass<PayChannelViewController>(QStringLiteral("PayChannelViewController"));
    registry.registerClass<SubmitOrderVerifyCodeViewController>(QStringLiteral("SubmitOrderVerifyCodeViewController"));
    registry.registerClass<SubscribeRuleViewController>(QStringLiteral("SubscribeRuleViewController"));
    registry.registerClass<SubscribeOrderCheckCodeViewController>(QStringLiteral("SubscribeOrderCheckCodeViewController"));
    registry.registerClass<VisitCardNOViewController>(QStringLiteral("VisitCardNOViewController"));
    // No page id leads to it; registered by name for a page list that routes one.
    registry.registerClass<SubscribeFeatureDetailViewController>(QStringLiteral("SubscribeFeatureDetailViewController"));
}
