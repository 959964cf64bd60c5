#pragma once
// Meeting points between parts of the core that are built apart: the page
// router fills the navigation hooks at start-up, the HTTP clients fill the
// request hooks. Each hook does nothing until it is filled. The hooks the
// back-end clients call themselves live below them (net/ClientHooks.h); the
// navigation ones here are the same hooks.

#include <QString>
#include <QVariantMap>
#include <functional>

namespace kit {
class MapGeneralDelegate;
class ViewController;
}

namespace app {

struct AppHooks {
    // Progress view: hide it (a screen's will-disappear duty), and show an
    // error text after a delay in seconds.
    static std::function<void()>& dismissProgress();
    static std::function<void(const QString& text, double delay)>& showProgressError();
    // Outside services started by the launch sequence: the map kit's
    // manager (with the application delegate as its general delegate), and
    // the messaging platform's application id.
    static std::function<void(kit::MapGeneralDelegate* delegate)>& startMapManager();
    static std::function<void(const QString& appId)>& registerMessagingApp();

    // Page router: open a page by id with parameters (go-to-page).
    static std::function<void(const QString& pageId, const QVariantMap& params)>& gotoPage();
    // Page router: back to the current stack's root (or the first tab when
    // `toFirstTab`), as the session codes need.
    static std::function<void(bool toFirstTab)>& gotoRoot();
    // Page router: back one page (the upload client's session codes).
    static std::function<void()>& gotoBackPage();
    // HTTP clients: cancel the most recent request that each of the two main
    // clients holds for `screen` (a screen's will-disappear duty); requests
    // made for other screens go on.
    static std::function<void(const kit::ViewController* screen)>& cancelLastMainRequests();
    // HTTP clients: cancel every request the three clients hold for `screen`
    // (a visit's end).
    static std::function<void(const kit::ViewController* screen)>& cancelRequestsOf();
    // Version check: run at launch by the application delegate.
    static std::function<void()>& startVersionCheck();
    // Version check: the forced-update reminder, run by the application
    // delegate each time the application becomes active.
    static std::function<void()>& versionCheckDidBecomeActive();

    // Hands the back-end clients what they need from above them: the login
    // session (token, sign-outs) and the store's forced update check. The
    // application's start-up calls it.
    static void connectClients();
    // Puts back what the HTTP clients and the version check fill in
    // (cancelling, the version check and its reminder) and connects the
    // clients again; tests that replaced them call it.
    static void restoreClientHooks();
    // Every hook back to its default, the router's empty (until a launch
    // fills them again).
    static void reset();
};

} // namespace app
