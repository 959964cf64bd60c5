#pragma once
// Base of every screen the page router opens: its page record, the
// parameters its opener handed over, the page its back action opens, the
// appeared flag the router waits on and the pushed flag that tells a fresh
// opening from a screen only revealed again. Gives every screen its
// background, its back button and the clean-up when it leaves.
//
// The router keeps a screen and shows it again, so what a screen starts
// belongs to its visit (ScreenVisit.h): work guarded by visit() does nothing
// once the visit ended, the requests made for the screen are cancelled then,
// a screen pushed again starts clean (resetForNewVisit), a control that
// started a request takes no taps until the reply (busyUntilReply), and the
// navigation a screen asks for happens only while it is on top.

#include "PageInfo.h"
#include "ScreenVisit.h"

#include "net/Result.h"

#include "kit/ui/ViewController.h"

#include <QVariantMap>
#include <memory>
#include <vector>

namespace kit {
class View;
}

namespace app {

class PMViewController : public kit::ViewController {
    Q_OBJECT
public:
    PMViewController();

    PageInfoPtr pageInfo() const { return m_pageInfo; }
    void setPageInfo(PageInfoPtr info) { m_pageInfo = std::move(info); }
    // The opener's dictionary; empty when it handed none. Replaced on
    // every opening.
    QVariantMap& parameters() { return m_parameters; }
    const QVariantMap& parameters() const { return m_parameters; }
    void setParameters(const QVariantMap& parameters) { m_parameters = parameters; }
    QString backPageId() const { return m_backPageId; }
    void setBackPageId(const QString& pageId) { m_backPageId = pageId; }
    bool bDidAppear() const { return m_didAppear; }
    void setBDidAppear(bool appeared) { m_didAppear = appeared; }
    bool isPush() const { return m_isPush; }
    void setIsPush(bool pushed) { m_isPush = pushed; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The back button (30 x 40, left bar item, object name
    // "naviBackButton") that runs goBack().
    void setDefaultBackBtn();
    // Wrap a view as the left or right bar item; nullptr removes it.
    void setLeftBarButton(QWidget* view);
    void setRightBarButton(QWidget* view);
    // Ends editing, then the router's back action.
    virtual void goBack();

    // The router's page changes, asked for by this screen: they happen only
    // while this screen is on top of the shown stack (a second tap, a late
    // timer or reply of a screen the person already left does nothing).
    void gotoPage(const QString& pageId, const QVariantMap& params = {}, const QString& backPageId = {});
    void gotoBackPage();

    // ---- the visit ----
    const ScreenVisit& visit() const { return m_visit; }
    // Called by the stack: a push begins a visit (ending the one going on),
    // leaving the stack ends it. Ending cancels the requests made for this
    // screen; beginning a visit of a screen shown before calls
    // resetForNewVisit() first.
    void beginVisit();
    void endVisit();

    // `fn`, the completion of a request started from `control`: `control`
    // (and what it holds) takes no taps until the completion runs, the
    // visit ends, or the request is dropped; `fn` runs only within the visit.
    template <typename F>
    auto busyUntilReply(kit::View* control, F fn) {
        auto hold = holdBusy(control);
        return m_visit.guard([hold, fn = std::move(fn)](auto&&... args) mutable
                                 requires std::is_invocable_v<F&, decltype(args)...> {
            hold->release();
            return fn(std::forward<decltype(args)>(args)...);
        });
    }

    // `fn` runs only within the visit and while the login session that was
    // current when it was made still is: a reply for a signed-in user is
    // dropped after a sign-out or when another account signed in.
    template <typename F>
    auto forSession(F fn) const {
        return m_visit.guard([session = currentSession(), fn = std::move(fn)](auto&&... args) mutable
                                 requires std::is_invocable_v<F&, decltype(args)...> {
            using R = std::invoke_result_t<F&, decltype(args)...>;
            if (!sameSession(session)) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            return fn(std::forward<decltype(args)>(args)...);
        });
    }
    // The login session now, as forSession() compares it.
    static QString currentSession();
    static bool sameSession(const QString& session);

    static QColor backgroundColor();

    // `text` as an error toast `delay` seconds from now, while this visit
    // goes on (a page left meanwhile shows nothing over the next one). An
    // empty text shows nothing.
    void showErrorLater(const QString& text, double delay = 0.3) const;

protected:
    // A load the back-end refused for the session (-2, -6: the sign-in page
    // opens over the screen). A screen notes such a reply of its load ...
    void noteRefusedLoad(const net::ResultPtr& result);
    // ... and asks in viewWillAppear, before loading: true when it shows
    // again because the person backed out of that sign-in page, nobody
    // signed in meanwhile (it then shows its empty state and asks no more).
    // A push or a sign-in asks again: the note is dropped.
    bool backedOutOfSignIn();

    // A screen shown before is pushed again: clear what the last visit left
    // (typed text, chosen rows, tips, selections), so the new visit starts as
    // a first one does. Runs before viewWillAppear, with the new parameters
    // in place. Not called on the first visit.
    virtual void resetForNewVisit() {}
    // The visit ended (the screen left its stack, its modal stack closed, or
    // it is pushed again); the requests of the clients are cancelled already.
    // Work of the screen's own that outlives a visit (a task's kept request,
    // a worker) stops here.
    virtual void visitDidEnd() {}

private:
    // A release that also happens when the last copy goes.
    class BusyRelease {
    public:
        explicit BusyRelease(std::shared_ptr<void> hold) : m_hold(std::move(hold)) {}
        void release() { m_hold.reset(); }

    private:
        std::shared_ptr<void> m_hold;
    };
    std::shared_ptr<BusyRelease> holdBusy(kit::View* control);

    PageInfoPtr m_pageInfo;
    QVariantMap m_parameters;
    QString m_backPageId;
    bool m_didAppear = false;
    bool m_isPush = false;
    bool m_refusedSignedOut = false;
    std::vector<std::weak_ptr<BusyRelease>> m_busy;
    ScreenVisit m_visit{this};
};

} // namespace app
