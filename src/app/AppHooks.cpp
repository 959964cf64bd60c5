#include "AppHooks.h"

namespace app {

std::function<void(const QString&, const QVariantMap&)>& AppHooks::gotoPage() {
    static std::function<void(const QString&, const QVariantMap&)> f;
    return f;
}

std::function<void(bool)>& AppHooks::gotoRoot() {
    static std::function<void(bool)> f;
    return f;
}

std::function<void()>& AppHooks::cancelLastMainRequests() {
    static std::function<void()> f;
    return f;
}

std::function<void()>& AppHooks::startVersionCheck() {
    static std::function<void()> f;
    return f;
}

} // namespace app
