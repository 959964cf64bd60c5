#include "HomeScreens.h"

#include "NewsDetailViewController.h"
#include "NewsHTMLViewController.h"
#include "NewsViewController.h"
#include "ReportWenTiViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerHomeScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<NewsViewController>(QStringLiteral("NewsViewController"));
    registry.registerClass<NewsDetailViewController>(QStringLiteral("NewsDetailViewController"));
    registry.registerClass<NewsHTMLViewController>(QStringLiteral("NewsHTMLViewController"));
    registry.registerClass<ReportWenTiViewController>(QStringLiteral("ReportWenTiViewController"));
}
