#include "AppReset.h"

#include "app/AppHooks.h"
#include "app/PageManager.h"
#include "app/QKClientPayCenter.h"
#include "app/UpdateChecker.h"
#include "app/VersionChecker.h"
#include "net/NetUI.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientHZ.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"

#include "kit/testing/Testing.h"

namespace apptest {

void resetSingletons() {
    app::PageManager::destroyInstance();
    // The session first: its queue writes what is pending before it goes.
    session::UserCenter::resetShared();
    net::VantoroHttpClient::resetSharedClients();
    net::VantoroHttpClientHZ::resetSharedClient();
    app::VersionChecker::resetShared();
    app::UpdateChecker::resetShared();
    session::FlagManager::resetForTesting();
    app::QKClientPayCenter::sharePayService()->resetForTesting();
    ui::MixProgressHUD::reset();
    ui::VTAlertView::reset();
}

void resetApp() {
    resetSingletons();
    app::AppHooks::restoreClientHooks();
    net::NetUI::reset();
}

void installAppResets() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    kit::test::addPerTestReset(resetApp);
}

} // namespace apptest
