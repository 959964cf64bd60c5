/*
 * Makes the patient pages available by name: one call enters their classes in a registry under
 * text keys.
 */
#include "PatientScreens.h"

#include "AddContactViewController.h"
#include "BindCardViewController.h"
#include "ContDetailViewController.h"
#include "ContactsViewController.h"
#include "EditContactViewControllers.h"
#include "HealthCardViewControllers.h"
#include "VerifyNameAndCarNoViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

// Each key is spelled exactly like its class, and the compiler does not compare the two. A
// misspelled key still builds and shows up only when a page is looked up by that text, so when a
// class is renamed, check the key and whatever refers to it. A new patient page that is to be
// opened by name needs its header included above and a line here.
void registerPatientScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<ContactsViewController>(QStringLiteral("ContactsViewController"));
    registry.registerClass<AddContactViewController>(QStringLiteral("AddContactViewController"));
    registry.registerClass<AddHealthCardViewController>(QStringLiteral("AddHealthCardViewController"));
    registry.registerClass<ChangeHealthCardNoViewController>(QStringLiteral("ChangeHealthCardNoViewController"));
    registry.registerClass<VerifyNameAndCarNoViewController>(QStringLiteral("VerifyNameAndCarNoViewController"));
    registry.registerClass<ContDetailViewController>(QStringLiteral("ContDetailViewController"));
    registry.registerClass<FullContactViewController>(QStringLiteral("FullContactViewController"));
    registry.registerClass<SelectSexViewController>(QStringLiteral("SelectSexViewController"));
    registry.registerClass<ChangeContactAgeViewController>(QStringLiteral("ChangeContactAgeViewController"));
    registry.registerClass<VerifyMobileViewController>(QStringLiteral("VerifyMobileViewController"));
    // No page id names it; registered so a page list that does can open it.
    registry.registerClass<BindCardViewController>(QStringLiteral("BindCardViewController"));
}
