#pragma once
// The app as a person starts it, against a sandbox on free loopback ports:
// the real application delegate with the shipped page lists and the real
// screens of home and push, the first-launch guide already seen. One
// sandbox serves the whole suite and is reset before every test.
//
// Helpers: launch()/restart(), the home page, sign-in through the login
// session, counting requests in the sandbox's log and setting faults.

#include "app/AppGuider.h"
#include "app/PageManager.h"
#include "app/PlaceholderViewController.h"
#include "app/VTAppDelegate.h"
#include "app/VersionChecker.h"
#include "home/BranchManage.h"
#include "home/HomePageViewController.h"
#include "home/HomeScreens.h"
#include "home/Hospital.h"
#include "net/Encoding.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientHZ.h"
#include "push/NBAdapter.h"
#include "push/PushMessageManager.h"
#include "push/PushScreens.h"
#include "push/PushSession.h"
#include "session/FlagManager.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/net/HttpImageLoader.h"
#include "kit/testing/AlertTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewControllerRegistry.h"

#include <gtest/gtest.h>
#include <memory>

namespace hometest {

class HomeRoadFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sandbox::SandboxProcess::Options options;
        options.extraArguments = {QStringLiteral("--push-key"), kit::Settings::string(QStringLiteral("pushAESKey"))};
        backend = new sandbox::SandboxProcess(options);
        QString error;
        started = backend->start(&error);
        if (!started) fprintf(stderr, "sandbox: %s\n", qPrintable(error));
        kit::installRemoteImageLoader();
        registerPushScreens(kit::ViewControllerRegistry::shared());
        registerHomeScreens(kit::ViewControllerRegistry::shared());
    }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(started);
        ASSERT_TRUE(backend->control("POST", "/ctl/reset").ok());
        backend->applyToAppSettings();
        resetApp();
        session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
    }

    void TearDown() override {
        shutDown();
        PushMessageManager::resetForTesting();
        PushSession::setProvider(nullptr);
    }

    // Every singleton the road touches, as at a fresh process start.
    static void resetApp() {
        NBAdapter::resetForTesting();
        app::PageManager::resetForTesting();
        home::BranchManage::resetForTesting();
        home::Hospital::resetForTesting();
        session::UserCenter::resetShared();
        net::VantoroHttpClient::resetSharedClients();
        net::VantoroHttpClientHZ::resetSharedClient();
        app::VersionChecker::resetShared();
        ui::MixProgressHUD::reset();
        ui::VTAlertView::reset();
    }

    void shutDown() {
        kit::Application::shared().setDelegate(nullptr);
        delegate.reset();
        NBAdapter::resetForTesting();
        app::PageManager::resetForTesting();
        kit::test::settle();
    }

    // Starts the app and lets the home page appear (no network wait).
    void launch() {
        shutDown();
        delegate = std::make_unique<app::VTAppDelegate>();
        kit::Application::shared().setDelegate(delegate.get());
        ASSERT_TRUE(kit::Application::shared().launch());
        kit::test::advance(0.5);
    }

    // Quits and starts again: stored state stays, everything else is new.
    void restart() {
        shutDown();
        home::BranchManage::shareInstance().waitForPendingSaves();
        session::UserCenter::shareCenter().waitForPendingSaves();
        resetApp();
        launch();
    }

    home::HomePageViewController* home() {
        auto vc = app::PageManager::shareInstance()->viewControllerForID(QStringLiteral("S10000"));
        return qobject_cast<home::HomePageViewController*>(vc.get());
    }

    // Waits (real time) for replies; app delays are moved with advance().
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) { return kit::test::waitUntil(done, ms); }

    // Lets everything in flight arrive and settle without waiting for a condition.
    static void settleNetwork(int ms = 300) {
        kit::test::waitUntil([] { return false; }, ms);
    }

    // The page on top, by id, and its parameters.
    static QString topPageId() {
        auto* vc = qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
        return vc && vc->pageInfo() ? vc->pageInfo()->ID : QString();
    }
    static QVariantMap topParameters() {
        auto* vc = qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
        return vc ? vc->parameters() : QVariantMap();
    }
    static void goBack() {
        app::PageManager::shareInstance()->gotoBackPage();
        kit::test::advance(0.5);
    }

    // Signs in through the login session against the sandbox.
    // The answer lives in shared state: a reply that comes after the wait
    // gave up writes nowhere it should not.
    bool signIn(const QString& loginId, const QString& password = QStringLiteral("123456")) {
        struct Answer {
            bool done = false;
            net::ResultPtr result;
        };
        auto answer = std::make_shared<Answer>();
        session::UserCenter::shareCenter().loginUserName(loginId, net::Encoding::MD5(password),
                                                         [answer](const net::ResultPtr& r) {
                                                             answer->done = true;
                                                             answer->result = r;
                                                         });
        return waitFor([answer] { return answer->done; }, 30000) && answer->result && answer->result->codeValue() == 0;
    }

    // The sandbox's request log for one path.
    static QVariantList requests(const QString& path) {
        return backend->control("GET", QStringLiteral("/ctl/requests?path=") + path).json.toMap().value("requests").toList();
    }
    static int requestCount(const QString& path) { return int(requests(path).size()); }
    static QString lastHospitalHeader(const QString& path) {
        const QVariantList all = requests(path);
        if (all.isEmpty()) return QStringLiteral("<none>");
        const QVariantMap headers = all.last().toMap().value("headers").toMap();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            if (it.key().compare(QLatin1String("hospital"), Qt::CaseInsensitive) == 0) return it.value().toString();
        return QString();
    }
    static void setFault(const QVariantMap& fault) { ASSERT_TRUE(backend->control("POST", "/ctl/fault", fault).ok()); }
    static void clearFaults() { backend->control("DELETE", "/ctl/fault"); }

    static inline sandbox::SandboxProcess* backend = nullptr;
    static inline bool started = false;
    std::unique_ptr<app::VTAppDelegate> delegate;
};

// Campus codes of the seed.
inline const QString kLakeside = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
inline const QString kCendu = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");

inline const QString kListPath = QStringLiteral("/hospital/subhospital/list.json");
inline const QString kBannerPath = QStringLiteral("/hospital/hospitalarticle/getbanner.json");
inline const QString kDetailPath = QStringLiteral("/hospital/hospitaldetail/getinfobyid.json");
inline const QString kProfilePath = QStringLiteral("/user/profile/getinfo.json");

} // namespace hometest
