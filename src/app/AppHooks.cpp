#include "AppHooks.h"

#include "app/VersionChecker.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"

namespace app {

std::function<void()>& AppHooks::dismissProgress() {
    static std::function<void()> f;
    return f;
}

std::function<void(const QString&, double)>& AppHooks::showProgressError() {
    static std::function<void(const QString&, double)> f;
    return f;
}

std::function<void()>& AppHooks::startMapManager() {
    static std::function<void()> f;
    return f;
}

std::function<void(const QString&)>& AppHooks::registerMessagingApp() {
    static std::function<void(const QString&)> f;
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

std::function<void()>& AppHooks::cancelLastMainRequests() {
    static std::function<void()> f = [] {
        net::VantoroHttpClient::shareClient().cancelLastRequestOperation();
        net::VantoroHttpClientNew::shareClient().cancelLastRequestOperation();
    };
    return f;
}

std::function<void()>& AppHooks::startVersionCheck() {
    static std::function<void()> f = [] { VersionChecker::shared().startVersionCheck(); };
    return f;
}

std::function<void()>& AppHooks::versionCheckDidBecomeActive() {
    static std::function<void()> f = [] { VersionChecker::shared().applicationDidBecomeActive(); };
    return f;
}

} // namespace app
