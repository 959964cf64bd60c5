#include "NetUI.h"

#include <QDesktopServices>
#include <cstdlib>

namespace net {

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

} // namespace

std::function<void(const QString&, const QString&, const QString&, const QString&, NetUI::Action,
                   NetUI::Action)>& NetUI::showAlertView() {
    static std::function<void(const QString&, const QString&, const QString&, const QString&, Action, Action)> f;
    return f;
}

std::function<void(const QString&, const QString&, const QString&)>& NetUI::showSystemAlert() {
    static std::function<void(const QString&, const QString&, const QString&)> f;
    return f;
}

std::function<void(const QString&)>& NetUI::showError() {
    static std::function<void(const QString&)> f;
    return f;
}

std::function<void(const QString&)>& NetUI::showSuccess() {
    static std::function<void(const QString&)> f;
    return f;
}

std::function<void()>& NetUI::dismissProgress() {
    static std::function<void()> f;
    return f;
}

std::function<bool(const QUrl&)>& NetUI::canOpenURL() {
    static std::function<bool(const QUrl&)> f = [](const QUrl& url) { return isWebAddress(url); };
    return f;
}

std::function<void(const QUrl&)>& NetUI::openURL() {
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}

std::function<void(int)>& NetUI::exitProcess() {
    static std::function<void(int)> f = [](int status) { std::exit(status); };
    return f;
}

bool NetUI::openNetworkAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url)) return false;
    if (!canOpenURL() || !canOpenURL()(url)) return false;
    if (openURL()) openURL()(url);
    return true;
}

void NetUI::reset() {
    showAlertView() = nullptr;
    showSystemAlert() = nullptr;
    showError() = nullptr;
    showSuccess() = nullptr;
    dismissProgress() = nullptr;
    canOpenURL() = [](const QUrl& url) { return isWebAddress(url); };
    openURL() = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    exitProcess() = [](int status) { std::exit(status); };
}

} // namespace net
