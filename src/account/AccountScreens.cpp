/*
 * Ties each account screen class to the name under which the registry can find it. The template
 * argument picks the type and the string is the lookup key, here spelled exactly like the class.
 * Registration creates no screen by itself. A new account screen needs its header above and a line
 * in the function below.
 */
#include "AccountScreens.h"

#include "AboutViewController.h"
#include "AlterPwdViewController.h"
#include "AuthenticationViewController.h"
#include "Authentication_alreadyViewController.h"
#include "CenterViewController.h"
#include "ChangeMobileViewController.h"
#include "ChangePasswordViewController.h"
#include "CheckCodeViewController.h"
#include "CommonCheckCodeViewController.h"
#include "FeedBackViewController.h"
#include "FindPasswordViewController.h"
#include "FinishRegisterViewController.h"
#include "LoginViewController.h"
#include "ModifyContactMobileViewController.h"
#include "PersonViewController.h"
#include "SettingViewController.h"
#include "SubmitCodeViewController.h"
#include "VerifyContantViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerAccountScreens(kit::ViewControllerRegistry& registry) {
    // The compiler checks the type but not the string: a misspelt name still builds, and the page
    // then opens the placeholder screen.
    registry.registerClass<LoginViewController>(QStringLiteral("LoginViewController"));
    registry.registerClass<CheckCodeViewController>(QStringLiteral("CheckCodeViewController"));
    registry.registerClass<SubmitCodeViewController>(QStringLiteral("SubmitCodeViewController"));
    registry.registerClass<FinishRegisterViewController>(QStringLiteral("FinishRegisterViewController"));
    registry.registerClass<FindPasswordViewController>(QStringLiteral("FindPasswordViewController"));
    registry.registerClass<ChangePasswordViewController>(QStringLiteral("ChangePasswordViewController"));
    registry.registerClass<CommonCheckCodeViewController>(QStringLiteral("CommonCheckCodeViewController"));
    registry.registerClass<AuthenticationViewController>(QStringLiteral("AuthenticationViewController"));
    // Differs from the name before it only by the "_already" part; they are two separate classes
    // and keys, so the underscore has to stay.
    registry.registerClass<Authentication_alreadyViewController>(QStringLiteral("Authentication_alreadyViewController"));
    registry.registerClass<ChangeMobileViewController>(QStringLiteral("ChangeMobileViewController"));
    registry.registerClass<VerifyContantViewController>(QStringLiteral("VerifyContantViewController"));
    registry.registerClass<CenterViewController>(QStringLiteral("CenterViewController"));
    registry.registerClass<SettingViewController>(QStringLiteral("SettingViewController"));
    // No header carries this class's name: it comes in through one of the others included above,
    // as does ModifiedViewController below.
    registry.registerClass<AccountSettingViewController>(QStringLiteral("AccountSettingViewController"));
    registry.registerClass<AlterPwdViewController>(QStringLiteral("AlterPwdViewController"));
    registry.registerClass<PersonViewController>(QStringLiteral("PersonViewController"));
    registry.registerClass<ModifiedViewController>(QStringLiteral("ModifiedViewController"));
    registry.registerClass<FeedBackViewController>(QStringLiteral("FeedBackViewController"));
    // The name is the only way to this page, as no page id leads to it.
    registry.registerClass<AboutViewController>(QStringLiteral("AboutViewController"));
    registry.registerClass<ModifyContactMobileViewController>(QStringLiteral("ModifyContactMobileViewController"));
}
