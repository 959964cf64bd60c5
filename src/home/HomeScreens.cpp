/*
 * Fills the given registry with the screens of this folder, pairing a class type with the string
 * that stands for it. The strings are the unqualified class names, without the home namespace. The
 * calls do not depend on each other, and no screen object is made in this code.
 */
#include "HomeScreens.h"

#include "AroundCompanyViewController.h"
#include "BannerNewsViewController.h"
#include "DetailFloorViewController.h"
#include "FloorNavigationViewController.h"
#include "HomePageViewController.h"
#include "HospitalInfoViewController.h"
#include "MapNavigationViewController.h"
#include "NavigationViewController.h"
#include "NewsDetailViewController.h"
#include "NewsHTMLViewController.h"
#include "NewsViewController.h"
#include "ReportWenTiViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

// The template argument is checked by the compiler, but the string beside it is plain text:
// renaming a class leaves its string as it was, and a misspelt string still builds. The class
// behind "NewsViewController", say, can be renamed freely as long as that string stays the same
// for whoever looks it up. A new screen needs its header included above as well, since the
// registry's template is given the full type.
void registerHomeScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<home::HomePageViewController>(QStringLiteral("HomePageViewController"));
    registry.registerClass<home::NavigationViewController>(QStringLiteral("NavigationViewController"));
    registry.registerClass<home::HospitalInfoViewController>(QStringLiteral("HospitalInfoViewController"));
    registry.registerClass<home::BannerNewsViewController>(QStringLiteral("BannerNewsViewController"));
    registry.registerClass<home::NewsViewController>(QStringLiteral("NewsViewController"));
    registry.registerClass<home::NewsDetailViewController>(QStringLiteral("NewsDetailViewController"));
    registry.registerClass<home::NewsHTMLViewController>(QStringLiteral("NewsHTMLViewController"));
    registry.registerClass<home::ReportWenTiViewController>(QStringLiteral("ReportWenTiViewController"));
    registry.registerClass<home::MapNavigationViewController>(QStringLiteral("MapNavigationViewController"));
    registry.registerClass<home::AroundCompanyViewController>(QStringLiteral("AroundCompanyViewController"));
    registry.registerClass<home::DetailFloorViewController>(QStringLiteral("DetailFloorViewController"));
    // No page id of the shipped lists leads to the floor list.
    registry.registerClass<home::FloorNavigationViewController>(QStringLiteral("FloorNavigationViewController"));
}
