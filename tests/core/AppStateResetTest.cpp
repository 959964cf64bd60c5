// One reset puts every singleton and hook of the core back as a fresh start
// has it, so no test inherits what another left behind.

#include "app/AppHooks.h"
#include "app/PageManager.h"
#include "app/QKClientPayCenter.h"
#include "app/UpdateChecker.h"
#include "app/VersionChecker.h"
#include "net/NetUI.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/FlagManager.h"
#include "session/OrderInfoManager.h"
#include "session/UserCenter.h"
#include "ui/VTAlertView.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/ui/Application.h"
#include "kit/testing/Testing.h"

#include <QPointer>
#include <gtest/gtest.h>

// The test dirties each piece of state with a value a fresh start does not have, resets once, then
// checks it. A new singleton or hook needs a line on both sides of the reset.
TEST(AppStateReset, EveryCoreSingletonAndHookStartsAfresh) {
    auto* order = session::OrderInfoManager::shareManager();
    order->selectedHospitalId = 7;
    order->orderType = session::OrderTypeAppointment;
    order->orderPayType = session::OrderPayModeOnline;
    order->selectedDoctor = std::make_shared<doctors::Doctor>();
    session::UserCenter::shareCenter().setUserNameMy(QStringLiteral("someone"));
    session::FlagManager::setMemoryFlag(true, QStringLiteral("seen"));
    net::VantoroHttpClient::shareClient().setAppVersionTooLow(true);
    net::VantoroHttpClientNew::shareClient().setAppVersionTooLow(true);
    // Saved before the overwrite, so the check compares with what the bundle really held instead
    // of a fixed version text.
    const QVariant installed = kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString"));
    kit::Bundle::setInfoValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0"));
    // The address is just a non-null marker to compare with. Nothing may call the delegate while
    // it is set.
    app::UpdateChecker::shareCheker().setDelegate(reinterpret_cast<app::UpdateCheckerDelegate*>(0x1));
    int opened = 0;
    net::NetUI::canOpenURL() = [](const QUrl&) { return true; };
    // This hook and the page hook below raise the same local counter by reference. A hook that
    // outlived the reset would show as a count above 0, and would dangle once the test returns.
    net::NetUI::openURL() = [&](const QUrl&) { ++opened; };
    app::AppHooks::gotoPage() = [&](const QString&, const QVariantMap&) { ++opened; };
    // This one goes the other way: a fresh start has the hook installed, so it is emptied here and
    // must be callable again afterwards.
    app::AppHooks::cancelLastMainRequests() = nullptr;
    ui::VTAlertView::showAlertWithTitle("t", "m", "ok", {}, nullptr, nullptr);
    // A QPointer turns null when its object is destroyed, which tells a deleted router from one
    // merely cleared.
    QPointer<app::PageManager> router = app::PageManager::shareInstance();
    app::QKClientPayCenter::sharePayService()->handleCallbackURL(QStringLiteral("wallet://safepay/?r=1"));
    ASSERT_EQ(app::QKClientPayCenter::sharePayService()->handled().size(), 1);

    kit::resetAppState();

    // The raw pointer taken before the reset is read again below, which works because the manager
    // is refreshed in place and not replaced.
    EXPECT_EQ(order, session::OrderInfoManager::shareManager());   // same address, fresh content
    EXPECT_FALSE(order->selectedHospitalId.isValid());
    EXPECT_EQ(order->orderType, 0);
    EXPECT_EQ(order->orderPayType, 0);
    EXPECT_FALSE(order->selectedDoctor);
    EXPECT_TRUE(session::UserCenter::shareCenter().userNameMy().isEmpty());
    EXPECT_FALSE(session::FlagManager::memoryFlagForKey(QStringLiteral("seen")).isValid());
    EXPECT_FALSE(net::VantoroHttpClient::shareClient().appVersionTooLow());
    EXPECT_FALSE(net::VantoroHttpClientNew::shareClient().appVersionTooLow());
    EXPECT_EQ(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")), installed);
    EXPECT_EQ(app::UpdateChecker::shareCheker().delegate(), nullptr);
    EXPECT_FALSE(app::AppHooks::gotoPage());
    EXPECT_TRUE(app::AppHooks::cancelLastMainRequests());
    EXPECT_TRUE(ui::VTAlertView::records().isEmpty());
    net::NetUI::openNetworkAddress(QStringLiteral("https://example.test/"));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(router.isNull());
    EXPECT_TRUE(app::QKClientPayCenter::sharePayService()->handled().isEmpty());
    kit::Application::shared().resetForTesting();
}
