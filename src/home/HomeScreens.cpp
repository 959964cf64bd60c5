#include "HomeScreens.h"

#include "BannerNewsViewController.h"
#include "HomePageViewController.h"
#include "HospitalInfoViewController.h"
#include "NavigationViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerHomeScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<home::HomePageViewController>(QStringLiteral("HomePageViewController"));
    registry.registerClass<home::NavigationViewController>(QStringLiteral("NavigationViewController"));
    registry.registerClass<home::HospitalInfoViewController>(QStringLiteral("HospitalInfoViewController"));
    registry.registerClass<home::BannerNewsViewController>(QStringLiteral("BannerNewsViewController"));
}
