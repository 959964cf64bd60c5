#include "AppHooks.h"

#include "kit/services/MapManager.h"
#include "kit/services/MessagingPlatform.h"

#include "app/VersionChecker.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "ui/MixProgressHUD.h"

namespace app {

std::function<void()>& AppHooks::dismissProgress() {
    static std::function<void()> f = [] { ui::MixProgressHUD::dismiss(); };
    return f;
}

std::function<void(const QString&, double)>& AppHooks::showProgressError() {
    static std::function<void(const QString&, double)> f = [](const QString& text, double delay) {
        ui::MixProgressHUD::showError(text, delay);
    };
    return f;
}

std::function<void()>& AppHooks::startMapManager() {
    static std::function<void()> f = [] { kit::MapManager::shared().start(); };
    return f;
}

std::function<void(const QString&)>& AppHooks::registerMessagingApp() {
    static std::function<void(const QString&)> f = [](const QString& appId) {
        kit::MessagingPlatform::shared().registerApp(appId);
    };
    return f;
}

std::function<void(const QString&, const QVariantMap&)>& AppHooks::gotoPage() {
    static std::function<void(const QString&, const QVariantMap&)> f;
    return f;
}

std::function<void(bool)>& AppHooks::gotoRoot() {
    static std::function<void(bool)> f;
    return f;
}

std::function<void()>& AppHooks::gotoBackPage() {
    static std::function<void()> f;
    return f;
}

namespace {

void cancelLastOfBothClients() {
    net::VantoroHttpClient::shareClient().cancelLastRequestOperation();
    net::VantoroHttpClientNew::shareClient().cancelLastRequestOperation();
}

void startTheVersionCheck() { VersionChecker::shared().startVersionCheck(); }

void remindOfTheForcedUpdate() { VersionChecker::shared().applicationDidBecomeActive(); }

} // namespace

std::function<void()>& AppHooks::cancelLastMainRequests() {
    static std::function<void()> f = cancelLastOfBothClients;
    return f;
}

std::function<void()>& AppHooks::startVersionCheck() {
    static std::function<void()> f = startTheVersionCheck;
    return f;
}

std::function<void()>& AppHooks::versionCheckDidBecomeActive() {
    static std::function<void()> f = remindOfTheForcedUpdate;
    return f;
}

void AppHooks::restoreClientHooks() {
    cancelLastMainRequests() = cancelLastOfBothClients;
    startVersionCheck() = startTheVersionCheck;
    versionCheckDidBecomeActive() = remindOfTheForcedUpdate;
}

} // namespace app
