/*
 * Ties each screen class of this subsystem to the string it can be looked up by, so that code
 * elsewhere can open a screen by name without including its header. Each string repeats its class
 * name without the records namespace.
 */
#include "RecordsScreens.h"

#include "ContactChooserViewController.h"
#include "NewWaitInfoViewController.h"
#include "OperationMessageListViewController.h"
#include "PrescriptionViewControllers.h"
#include "QueuePages.h"
#include "ReportContentViewController.h"
#include "ReportListViewController.h"
#include "ReportTypeViewController.h"
#include "ReportViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

// The strings are plain literals that the compiler does not compare with the template argument.
// Renaming a class therefore leaves its string as it was, and a mistyped string still compiles. A
// new screen needs its header above and a line here.
void registerRecordsScreens(kit::ViewControllerRegistry& registry) {
    // The spelling "Seleted" is part of the key, so the string has to stay in step with the page
    // list.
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
    registry.registerClass<records::NewWaitInfoViewController>(QStringLiteral("NewWaitInfoViewController"));
    registry.registerClass<records::OperationMessageListViewController>(
        QStringLiteral("OperationMessageListViewController"));
    registry.registerClass<records::PrescriptionListViewController>(QStringLiteral("PrescriptionListViewController"));
    registry.registerClass<records::PrescriptionInfoViewController>(QStringLiteral("PrescriptionInfoViewController"));
    registry.registerClass<records::NewWaitingViewController>(QStringLiteral("NewWaitingViewController"));
    registry.registerClass<records::WaitingInfoViewController>(QStringLiteral("WaitingInfoViewController"));
    registry.registerClass<records::WaitingViewController>(QStringLiteral("WaitingViewController"));
}
