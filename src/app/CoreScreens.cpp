/*
 * Fills a view controller registry with factories, so that a screen can be created from its class
 * name even when no subsystem has supplied the real class. registerCoreScreens() first registers
 * the placeholder under its own name, then walks the fixed name list and gives a placeholder
 * factory to each name the registry does not hold yet. Nothing is created during registration; a
 * screen comes into being when its factory is called. The name list is the only state kept here,
 * and it does not change once built.
 */
#include "CoreScreens.h"

#include "PlaceholderViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

#include <QStringList>

namespace app {

namespace {
// Every class the page list binds.
const QStringList& pageClasses() {
    // Built on the first call and returned by reference from then on. The strings are lookup keys,
    // so they are kept letter for letter, including spellings such as "MenzhenPaiBanViewControler"
    // and "ReportContactSeletedViewController": a changed letter makes a different key, and the
    // old name would get no placeholder from here. The order carries no meaning, since each name
    // is looked up on its own.
    static const QStringList names = {
        QStringLiteral("HomePageViewController"),
        QStringLiteral("IntelligentTriageViewController"),
        QStringLiteral("SubscribeDeptListViewController"),
        QStringLiteral("BodyPartViewController"),
        QStringLiteral("NavigationViewController"),
        QStringLiteral("ReportViewController"),
        QStringLiteral("SelfTestViewController"),
        QStringLiteral("SelfTestResultViewController"),
        QStringLiteral("SubscribeDoctorListViewController"),
        QStringLiteral("HospitalInfoViewController"),
        QStringLiteral("MapNavigationViewController"),
        QStringLiteral("AroundCompanyViewController"),
        QStringLiteral("SubscribeDoctorInfoViewController"),
        QStringLiteral("LoginViewController"),
        QStringLiteral("CheckCodeViewController"),
        QStringLiteral("SubmitCodeViewController"),
        QStringLiteral("FinishRegisterViewController"),
        QStringLiteral("SubscribeOrderInfoViewController"),
        QStringLiteral("AddContactViewController"),
        QStringLiteral("ReportListViewController"),
        QStringLiteral("ReportContentViewController"),
        QStringLiteral("FindPasswordViewController"),
        QStringLiteral("DenghoDeptListViewController"),
        QStringLiteral("DenghoDoctorListViewController"),
        QStringLiteral("DenghoOrderInfoViewController"),
        QStringLiteral("NewsViewController"),
        QStringLiteral("NewsDetailViewController"),
        QStringLiteral("ChangePasswordViewController"),
        QStringLiteral("VerifyContantViewController"),
        QStringLiteral("DetailFloorViewController"),
        QStringLiteral("PersonViewController"),
        QStringLiteral("SubscribeConfirmViewController"),
        QStringLiteral("TimeSectionViewController"),
        QStringLiteral("FirstReturnVisitViewController"),
        QStringLiteral("NameValueSingleSelectViewController"),
        QStringLiteral("SubscribeRuleViewController"),
        QStringLiteral("DenghoDoctorInfoViewController"),
        QStringLiteral("PayChannelViewController"),
        QStringLiteral("PrescriptionListViewController"),
        QStringLiteral("PrescriptionInfoViewController"),
        QStringLiteral("PrescriptionContactSelectedViewController"),
        QStringLiteral("ReportContactSeletedViewController"),
        QStringLiteral("CenterViewController"),
        QStringLiteral("PayTypeViewController"),
        QStringLiteral("SubmitOrderVerifyCodeViewController"),
        QStringLiteral("PayOptionViewController"),
        QStringLiteral("SelfTestHTMLViewController"),
        QStringLiteral("SubscribeOrderListViewController"),
        QStringLiteral("SubscribeDetailViewController"),
        QStringLiteral("ContactsViewController"),
        QStringLiteral("ContDetailViewController"),
        QStringLiteral("SettingViewController"),
        QStringLiteral("AlterPwdViewController"),
        QStringLiteral("FeedBackViewController"),
        QStringLiteral("DenghoOrderListViewController"),
        QStringLiteral("VerifyMobileViewController"),
        QStringLiteral("AuthenticationViewController"),
        QStringLiteral("AccountSettingViewController"),
        QStringLiteral("Authentication_alreadyViewController"),
        QStringLiteral("SelectSexViewController"),
        QStringLiteral("ChangeHealthCardNoViewController"),
        QStringLiteral("ChangeMobileViewController"),
        QStringLiteral("ChangeContactAgeViewController"),
        QStringLiteral("FullContactViewController"),
        QStringLiteral("AddHealthCardViewController"),
        QStringLiteral("GroupHomePageViewController"),
        QStringLiteral("ExpertInfoViewController"),
        QStringLiteral("JiaHaoViewController"),
        QStringLiteral("MyJiaHaoViewController"),
        QStringLiteral("BannerNewsViewController"),
        QStringLiteral("MenzhenPaiBanViewControler"),
        QStringLiteral("DepartmentDetailViewController"),
        QStringLiteral("NewWaitInfoViewController"),
        QStringLiteral("NewWaitInfoContactSeletedViewController"),
        QStringLiteral("CommonCheckCodeViewController"),
        QStringLiteral("VerifyNameAndCarNoViewController"),
        QStringLiteral("OperationMessageListViewController"),
        QStringLiteral("MessageDetailViewController"),
        QStringLiteral("ReportTypeViewController"),
        QStringLiteral("ReportWenTiViewController"),
    };
    return names;
}
} // namespace

// Can run before or after a subsystem registers its classes. When it runs after, the check in the
// loop keeps the real class; when it runs before, the subsystem's later registration under the
// same name takes the placeholder's place.
void registerCoreScreens(kit::ViewControllerRegistry& registry) {
    // Registered without a check, unlike the names below. This factory uses the default
    // constructor, so a screen made under this name is not told any class name to stand in for.
    registry.registerClass(QStringLiteral("PlaceholderViewController"),
                           [] { return std::make_shared<PlaceholderViewController>(); });
    // A subsystem that registered its real class keeps it.
    for (const QString& name : pageClasses()) {
        // Without this test a real class registered earlier, say for "LoginViewController", would
        // be overwritten by a placeholder. It also makes a second call harmless for the listed
        // names: they are present by then and are skipped.
        if (registry.contains(name)) continue;
        // The factory keeps its own copy of the name, so it does not depend on the loop variable
        // when it runs later. The placeholder receives that name and so knows which class it
        // represents. Each call makes a new object: opening the same class twice gives two
        // separate screens.
        registry.registerClass(name, [name] { return std::make_shared<PlaceholderViewController>(name); });
    }
}

} // namespace app
