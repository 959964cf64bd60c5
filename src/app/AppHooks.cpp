/*
 * Hands out process-wide std::function hooks through accessors that return references, so a caller
 * runs a hook and a test or the router replaces it by assigning to the same accessor. The page and
 * back-page hooks are stored in net::ClientHooks, the others here in function-local statics.
 * connectClients() joins layers in the other direction: it gives the HTTP clients the login
 * session, the store check and the screen a request belongs to, and passes account changes to the
 * router. reset() puts the defaults back and ends by connecting the clients again. Touching a hook
 * is enough to register that reset.
 */
#include "AppHooks.h"

#include "PageManager.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WebView.h"
#include "kit/services/MapManager.h"
#include "kit/services/MessagingPlatform.h"

#include "app/UpdateChecker.h"
#include "app/VersionChecker.h"
#include "net/ClientHooks.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientHZ.h"
#include "net/VantoroHttpClientNew.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

namespace app {

namespace {

void dismissTheProgressView() { ui::MixProgressHUD::dismiss(); }
void showAProgressError(const QString& text, double delay) { ui::MixProgressHUD::showError(text, delay); }
void startTheMapManager(kit::MapGeneralDelegate* delegate) { kit::MapManager::shared().start(delegate); }
void registerWithTheMessagingPlatform(const QString& appId) { kit::MessagingPlatform::shared().registerApp(appId); }

// The hooks go back to their defaults with the rest of the app's state.
void registerReset() {
    // The static's initialiser runs once however many accessors call this, so the reset is
    // registered a single time. The value itself has no use; the cast below keeps the compiler
    // from warning about it.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Hooks, "app hooks", &AppHooks::reset);
    (void)registered;
}

} // namespace

// The static is built on the first call, so the hook is usable whatever the order of static
// initialisation. Its initial value is repeated in reset(): a new default has to be changed in
// both places.
std::function<void()>& AppHooks::dismissProgress() {
    static std::function<void()> f = dismissTheProgressView;
    registerReset();
    return f;
}

std::function<void(const QString&, double)>& AppHooks::showProgressError() {
    static std::function<void(const QString&, double)> f = showAProgressError;
    registerReset();
    return f;
}

std::function<void(kit::MapGeneralDelegate*)>& AppHooks::startMapManager() {
    static std::function<void(kit::MapGeneralDelegate*)> f = startTheMapManager;
    registerReset();
    return f;
}

std::function<void(const QString&)>& AppHooks::registerMessagingApp() {
    static std::function<void(const QString&)> f = registerWithTheMessagingPlatform;
    registerReset();
    return f;
}

std::function<void(const QString&, const QVariantMap&)>& AppHooks::gotoPage() {
    // Kept with the clients' hooks, below them, so the clients reach it too.
    registerReset();
    return net::ClientHooks::gotoPage();
}

// Has no default function, so it is empty until someone assigns one. Calling an empty
// std::function throws std::bad_function_call; a caller tests it first.
std::function<void(bool)>& AppHooks::gotoRoot() {
    static std::function<void(bool)> f;
    registerReset();
    return f;
}

std::function<void()>& AppHooks::gotoBackPage() {
    registerReset();
    return net::ClientHooks::gotoBackPage();
}

namespace {

// Covers two clients only: the last request held by VantoroHttpClientHZ goes on until
// cancelAllOfTheClients() runs for the screen.
void cancelLastOfBothClients(const kit::ViewController* screen) {
    net::VantoroHttpClient::shareClient().cancelLastRequestOperationOf(screen);
    net::VantoroHttpClientNew::shareClient().cancelLastRequestOperationOf(screen);
}

void cancelAllOfTheClients(const kit::ViewController* screen) {
    net::VantoroHttpClient::shareClient().cancelRequestOperationsOf(screen);
    net::VantoroHttpClientNew::shareClient().cancelRequestOperationsOf(screen);
    net::VantoroHttpClientHZ::shareClient().cancelRequestOperationsOf(screen);
}

// A request is made for the screen whose visit's work runs now, else for the
// screen on top when it is made.
const void* screenOnTop() {
    // Off the main thread the request gets no owner, and the screen objects are not touched there.
    if (!kit::isMainThread()) return nullptr;
    // Both branches convert to kit::ViewController before the result becomes a void pointer. One
    // screen thus gives one address whichever branch finds it, which matters because the pointer
    // serves as an identity.
    if (const PMViewController* acting = ScreenVisit::actingScreen())
        return static_cast<const kit::ViewController*>(acting);
    return static_cast<const kit::ViewController*>(PageManager::shareInstance()->topViewController().get());
}

void startTheVersionCheck() { VersionChecker::shared().startVersionCheck(); }

void remindOfTheForcedUpdate() { VersionChecker::shared().applicationDidBecomeActive(); }

} // namespace

std::function<void(const kit::ViewController*)>& AppHooks::cancelLastMainRequests() {
    static std::function<void(const kit::ViewController*)> f = cancelLastOfBothClients;
    registerReset();
    return f;
}

std::function<void(const kit::ViewController*)>& AppHooks::cancelRequestsOf() {
    static std::function<void(const kit::ViewController*)> f = cancelAllOfTheClients;
    registerReset();
    return f;
}

std::function<void()>& AppHooks::startVersionCheck() {
    static std::function<void()> f = startTheVersionCheck;
    registerReset();
    return f;
}

std::function<void()>& AppHooks::versionCheckDidBecomeActive() {
    static std::function<void()> f = remindOfTheForcedUpdate;
    registerReset();
    return f;
}

void AppHooks::connectClients() {
    registerReset();
    // The functions are matched by position. The second and third, logout and clearUserState, have
    // the same signature, so swapping them would still compile. Each looks up the user center when
    // it is called, not while the hooks are being connected.
    net::ClientHooks::setSession({
        [] { return session::UserCenter::shareCenter().authToken(); },
        [] { session::UserCenter::shareCenter().logout(nullptr); },
        [] { session::UserCenter::shareCenter().clearUserState(); },
        [] { return session::UserCenter::shareCenter().isLoaded(); },
        [](std::function<void()> fn) { session::UserCenter::shareCenter().whenLoaded(std::move(fn)); },
    });
    net::ClientHooks::startForcedStoreCheck() = [] { UpdateChecker::shareCheker().startForceUpdate(); };
    net::ClientHooks::requester() = screenOnTop;
    // An account change reaches the router (when there is one) first. What
    // the web pages kept (a back-end page's session cookie, its storage) is
    // the ended account's too: no later page reads it.
    session::UserCenter::accountHooks() = {
        [] {
            // Stands outside the router test, so the web data goes even when no router exists yet.
            kit::WebView::clearWebData();
            if (PageManager* router = PageManager::existingInstance()) router->accountEnded();
        },
        [](bool otherAccount) {
            if (PageManager* router = PageManager::existingInstance()) router->accountBegan(otherAccount);
        },
    };
}

// Leaves the progress, map, messaging and navigation hooks as they are; reset() covers those.
void AppHooks::restoreClientHooks() {
    connectClients();
    cancelLastMainRequests() = cancelLastOfBothClients;
    cancelRequestsOf() = cancelAllOfTheClients;
    startVersionCheck() = startTheVersionCheck;
    versionCheckDidBecomeActive() = remindOfTheForcedUpdate;
}

void AppHooks::reset() {
    dismissProgress() = dismissTheProgressView;
    showProgressError() = showAProgressError;
    startMapManager() = startTheMapManager;
    registerMessagingApp() = registerWithTheMessagingPlatform;
    // Assigning nullptr empties a std::function. For gotoPage and gotoBackPage this empties the
    // clients' hooks too, as they are the same objects.
    gotoPage() = nullptr;
    gotoRoot() = nullptr;
    gotoBackPage() = nullptr;
    restoreClientHooks();
}

} // namespace app
