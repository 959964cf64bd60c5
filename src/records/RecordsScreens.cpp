#include "RecordsScreens.h"

#include "ContactChooserViewController.h"
#include "ReportContentViewController.h"
#include "ReportListViewController.h"
#include "ReportTypeViewController.h"
#include "ReportViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerRecordsScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<records::ReportContactSeletedViewController>(
        QStringLiteral("ReportContactSeletedViewController"));
    registry.registerClass<records::PrescriptionContactSelectedViewController>(
        QStringLiteral("PrescriptionContactSelectedViewController"));
    registry.registerClass<records::NewWaitInfoContactSeletedViewController>(
        QStringLiteral("NewWaitInfoContactSeletedViewController"));
    registry.registerClass<records::ReportTypeViewController>(QStringLiteral("ReportTypeViewController"));
    registry.registerClass<records::ReportListViewController>(QStringLiteral("ReportListViewController"));
    registry.registerClass<records::ReportContentViewController>(QStringLiteral("ReportContentViewController"));
    registry.registerClass<records::ReportViewController>(QStringLiteral("ReportViewController"));
}
