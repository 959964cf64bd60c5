#include "NetUI.h"

#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"

namespace net {

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void systemAlert(const QString& title, const QString& message, const QString& button) {
    kit::AlertController::make(title, message, button)->show();
}

bool systemCanOpen(const QUrl& url) { return kit::Application::shared().canOpenURL(url.toString(QUrl::FullyEncoded)); }

void systemOpen(const QUrl& url) { kit::Application::shared().openURL(url.toString(QUrl::FullyEncoded)); }

void systemExit(int status) { kit::Application::shared().exitProcess(status); }

} // namespace

std::function<void(const QString&, const QString&, const QString&, const QString&, NetUI::Action,
                   NetUI::Action)>& NetUI::showAlertView() {
    static std::function<void(const QString&, const QString&, const QString&, const QString&, Action, Action)> f;
    return f;
}

std::function<void(const QString&, const QString&, const QString&)>& NetUI::showSystemAlert() {
    static std::function<void(const QString&, const QString&, const QString&)> f = systemAlert;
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
    static std::function<bool(const QUrl&)> f = systemCanOpen;
    return f;
}

std::function<void(const QUrl&)>& NetUI::openURL() {
    static std::function<void(const QUrl&)> f = systemOpen;
    return f;
}

std::function<void(int)>& NetUI::exitProcess() {
    static std::function<void(int)> f = systemExit;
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
    showSystemAlert() = systemAlert;
    showError() = nullptr;
    showSuccess() = nullptr;
    dismissProgress() = nullptr;
    canOpenURL() = systemCanOpen;
    openURL() = systemOpen;
    exitProcess() = systemExit;
}

} // namespace net
