/*
 * Runs a screen through two separate cycles, its appearances and its visits. Appearing and
 * disappearing set the flag the router waits on, and leaving view also calls the app hooks for
 * requests and progress. beginVisit() and endVisit() bracket the work of one opening, to which
 * busy controls and delayed errors are tied. Page changes go to PageManager with this screen as
 * the asker.
 */
#include "PMViewController.h"

#include "AppHooks.h"
#include "PageManager.h"

#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/View.h"

namespace app {

PMViewController::PMViewController() = default;

QColor PMViewController::backgroundColor() { return ui::theme::paleGrey(); }

void PMViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(backgroundColor());
    setAutomaticallyAdjustsScrollViewInsets(false);
    // Decided once: a screen first loaded above another keeps its back
    // button on every later visit.
    if (kit::NavigationController* nav = navigationController(); nav && nav->count() > 1) setDefaultBackBtn();
}

void PMViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    // While this is false on the top screen, PageManager::mustWait() puts page changes off and
    // tries again every 0.1 seconds.
    m_didAppear = true;
}

void PMViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    // Only this screen's own request: the newest one may be the next screen's.
    if (auto& cancel = AppHooks::cancelLastMainRequests()) cancel(this);
    if (auto& dismiss = AppHooks::dismissProgress()) dismiss();
}

void PMViewController::viewDidDisappear(bool animated) {
    kit::ViewController::viewDidDisappear(animated);
    m_didAppear = false;
}

void PMViewController::setDefaultBackBtn() {
    auto* button = new kit::Button(QRectF(0, 0, 30, 40));
    button->setObjectName(QStringLiteral("naviBackButton"));
    button->setImage(kit::Image::named(QStringLiteral("navi_default_back.png")));
    button->setImage(kit::Image::named(QStringLiteral("navi_default_back_press.png")), kit::ControlState::Highlighted);
    // goBack() is virtual, so a screen that overrides it also changes what this button does.
    button->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { goBack(); }));
    setLeftBarButton(button);
}

void PMViewController::setLeftBarButton(QWidget* view) {
    navigationItem()->setLeftBarButtonItem(view ? new kit::BarButtonItem(view) : nullptr);
}

void PMViewController::setRightBarButton(QWidget* view) {
    navigationItem()->setRightBarButtonItem(view ? new kit::BarButtonItem(view) : nullptr);
}

void PMViewController::goBack() {
    endEditing();
    gotoBackPage();
}

void PMViewController::gotoPage(const QString& pageId, const QVariantMap& params, const QString& backPageId) {
    PageManager::shareInstance()->gotoPageFrom(this, pageId, params, backPageId);
}

void PMViewController::gotoBackPage() { PageManager::shareInstance()->gotoBackPageFrom(this); }

void PMViewController::beginVisit() {
    // Worked out before begin() starts the new visit; a screen whose view never loaded has nothing
    // to reset.
    const bool reused = m_visit.count() > 0 && isViewLoaded();
    endVisit();
    m_visit.begin();
    if (reused) resetForNewVisit();
}

void PMViewController::endVisit() {
    // Read before end(), so that a call with no visit going on still frees controls but skips the
    // cancelling and visitDidEnd().
    const bool wasActive = m_visit.isActive();
    m_visit.end();
    // Controls held busy by the visit's requests take taps again.
    for (const auto& weak : std::exchange(m_busy, {}))
        if (const auto busy = weak.lock()) busy->release();
    if (!wasActive) return;
    if (auto& cancel = AppHooks::cancelRequestsOf()) cancel(this);
    visitDidEnd();
}

std::shared_ptr<PMViewController::BusyRelease> PMViewController::holdBusy(kit::View* control) {
    // The completion owns this object and m_busy only watches it, so dropping the completion
    // unheard also frees the control. A null control gives an empty hold, and release() then does
    // nothing.
    auto busy = std::make_shared<BusyRelease>(control ? control->holdBusy() : nullptr);
    // Drop the entries of replies that came already.
    std::erase_if(m_busy, [](const std::weak_ptr<BusyRelease>& weak) { return weak.expired(); });
    m_busy.push_back(busy);
    return busy;
}

void PMViewController::noteRefusedLoad(const net::ResultPtr& result) {
    // A null result or another code leaves an earlier note standing; only backedOutOfSignIn()
    // clears it.
    if (result && (result->codeValue() == -2 || result->codeValue() == -6)) m_refusedSignedOut = true;
}

bool PMViewController::backedOutOfSignIn() {
    // After a -2 reply, a screen revealed with nobody signed in gets true, and the note stays, so
    // the next reveal gets true again. A push or a login falls through and clears it.
    if (m_refusedSignedOut && !isPush() && !session::UserCenter::shareCenter().isLogined()) return true;
    m_refusedSignedOut = false;
    return false;
}

void PMViewController::showErrorLater(const QString& text, double delay) const {
    if (text.isEmpty()) return;
    kit::after(delay, m_visit.guard([text] { ui::MixProgressHUD::showError(text); }));
}

QString PMViewController::currentSession() {
    session::UserCenter& center = session::UserCenter::shareCenter();
    // Signed out gives an empty string, so work begun signed out still matches until someone signs
    // in.
    return center.isLogined() ? center.authToken() : QString();
}

bool PMViewController::sameSession(const QString& session) { return currentSession() == session; }

} // namespace app
