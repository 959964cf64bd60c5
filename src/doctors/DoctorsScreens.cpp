/*
 * Enters the doctor, department, search and group pages in the registry, each under the text of
 * its class name, so that a page can be found by text instead of by type. The call has to come
 * before the first lookup of one of these names. A renamed class needs its text checked by hand,
 * since the compiler does not compare the two.
 */
#include "DoctorsScreens.h"

#include "DenghoDeptListViewController.h"
#include "DenghoDoctorListViewController.h"
#include "DepartmentDetailViewController.h"
#include "DoctorInfoViewControllerBase.h"
#include "DoctorsDepartmentViewController.h"
#include "ExpertInfoViewController.h"
#include "GroupHomePageViewController.h"
#include "SearchViewController.h"
#include "MenzhenPaiBanViewControler.h"
#include "SubscribeDeptListViewController.h"
#include "SubscribeDoctorListViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerDoctorsScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<SubscribeDeptListViewController>(QStringLiteral("SubscribeDeptListViewController"));
    registry.registerClass<DenghoDeptListViewController>(QStringLiteral("DenghoDeptListViewController"));
    registry.registerClass<DoctorsDepartmentViewController>(QStringLiteral("DoctorsDepartmentViewController"));
    registry.registerClass<SubscribeDoctorListViewController>(QStringLiteral("SubscribeDoctorListViewController"));
    registry.registerClass<DenghoDoctorListViewController>(QStringLiteral("DenghoDoctorListViewController"));
    // The key repeats the class's own spelling, with a single "l" in "Controler"; a lookup has to
    // use the same letters.
    registry.registerClass<MenzhenPaiBanViewControler>(QStringLiteral("MenzhenPaiBanViewControler"));
    registry.registerClass<SubscribeDoctorInfoViewController>(QStringLiteral("SubscribeDoctorInfoViewController"));
    registry.registerClass<DenghoDoctorInfoViewController>(QStringLiteral("DenghoDoctorInfoViewController"));
    registry.registerClass<ExpertInfoViewController>(QStringLiteral("ExpertInfoViewController"));
    // Registered apart from ExpertInfoViewController because the default constructor fixes the
    // order kind: SameDay here, Appointment there.
    registry.registerClass<ExpertInfoDenghoViewController>(QStringLiteral("ExpertInfoDenghoViewController"));
    registry.registerClass<SearchViewController>(QStringLiteral("SearchViewController"));
    registry.registerClass<GroupHomePageViewController>(QStringLiteral("GroupHomePageViewController"));
    registry.registerClass<DepartmentDetailViewController>(QStringLiteral("DepartmentDetailViewController"));
}
