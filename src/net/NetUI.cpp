/*
 * Holds the replaceable functions through which network code shows alerts, opens addresses and
 * ends the process. Each hook accessor returns a reference to its own static function, so
 * assigning to the result changes the behaviour for later callers. Using an accessor also makes
 * sure that reset is registered with the app's state, which puts the defaults back.
 * openNetworkAddress and alertSignedInElsewhere go through these hooks and not straight to the
 * platform, so replacements apply to them too.
 */
#include "NetUI.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"

#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"
#include "ui/MixProgressHUD.h"
#include "ui/VTAlertView.h"

namespace net {

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// The app's own alert view.
void alertView(const QString& title, const QString& message, const QString& leftTitle, const QString& rightTitle,
               NetUI::Action leftAction, NetUI::Action rightAction) {
    ui::VTAlertView::showAlertWithTitle(title, message, leftTitle, rightTitle, std::move(leftAction),
                                        std::move(rightAction));
}

void systemAlert(const QString& title, const QString& message, const QString& button) {
    kit::AlertController::make(title, message, button)->show();
}

bool systemCanOpen(const QUrl& url) { return kit::Application::shared().canOpenURL(url.toString(QUrl::FullyEncoded)); }

void systemOpen(const QUrl& url) { kit::Application::shared().openURL(url.toString(QUrl::FullyEncoded)); }

void systemExit(int status) { kit::Application::shared().exitProcess(status); }

// The hooks go back to their defaults with the rest of the app's state.
void registerReset() {
    // The static initialiser runs once, so the accessors can call this each time without
    // registering twice.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Hooks, "client progress and alert hooks", &NetUI::reset);
    (void)registered;
}

} // namespace

std::function<void(const QString&, const QString&, const QString&, const QString&, NetUI::Action,
                   NetUI::Action)>& NetUI::showAlertView() {
    // The starting value has to match the one reset assigns, here and in the accessors below.
    static std::function<void(const QString&, const QString&, const QString&, const QString&, Action, Action)> f =
        alertView;
    registerReset();
    return f;
}

std::function<void(const QString&, const QString&, const QString&)>& NetUI::showSystemAlert() {
    static std::function<void(const QString&, const QString&, const QString&)> f = systemAlert;
    registerReset();
    return f;
}

std::function<void(const QString&)>& NetUI::showError() {
    static std::function<void(const QString&)> f = [](const QString& text) { ui::MixProgressHUD::showError(text); };
    registerReset();
    return f;
}

std::function<void(const QString&)>& NetUI::showSuccess() {
    static std::function<void(const QString&)> f = [](const QString& text) { ui::MixProgressHUD::showSuccess(text); };
    registerReset();
    return f;
}

std::function<void()>& NetUI::dismissProgress() {
    static std::function<void()> f = [] { ui::MixProgressHUD::dismiss(); };
    registerReset();
    return f;
}

std::function<bool(const QUrl&)>& NetUI::canOpenURL() {
    static std::function<bool(const QUrl&)> f = systemCanOpen;
    registerReset();
    return f;
}

std::function<void(const QUrl&)>& NetUI::openURL() {
    static std::function<void(const QUrl&)> f = systemOpen;
    registerReset();
    return f;
}

std::function<void(int)>& NetUI::exitProcess() {
    static std::function<void(int)> f = systemExit;
    registerReset();
    return f;
}

bool NetUI::openNetworkAddress(const QString& address) {
    // Strict parsing leaves a malformed address invalid instead of repairing it, and isWebAddress
    // then refuses it.
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url)) return false;
    // An empty canOpenURL hook counts as a refusal. Other schemes have been turned away above and
    // do not reach the hook.
    if (!canOpenURL() || !canOpenURL()(url)) return false;
    if (openURL()) openURL()(url);
    return true;
}

void NetUI::alertSignedInElsewhere() {
    kit::after(1.0, [] {
        // The hook is looked up when the delay ends, so one replaced within that second is used,
        // and an empty one shows nothing.
        if (auto& alert = showSystemAlert())
            alert(QString(),
                  QStringLiteral("你的账号已经在其他设备登录，请注意账号安全。如果这不是你的操作，你的密码可能已泄露，请及时修改密码。"),
                  QStringLiteral("好"));
    });
}

void NetUI::reset() {
    // Assigning through the accessors changes the same statics that callers use. A new hook needs
    // a line here too, or its replacement outlives a reset.
    showAlertView() = alertView;
    showSystemAlert() = systemAlert;
    showError() = [](const QString& text) { ui::MixProgressHUD::showError(text); };
    showSuccess() = [](const QString& text) { ui::MixProgressHUD::showSuccess(text); };
    dismissProgress() = [] { ui::MixProgressHUD::dismiss(); };
    canOpenURL() = systemCanOpen;
    openURL() = systemOpen;
    exitProcess() = systemExit;
}

} // namespace net
