/*
 * Decides which message the shared overlay shows and for how long. Requests go through present(),
 * which records them and either shows them at once or, for a busy request during a timed text,
 * stores them for later. showNow() fills the overlay and starts the clock for timed texts; when it
 * runs out, the waiting busy view follows or fadeOut() hides the overlay. All of this works on one
 * static state, whose generation number tells a late callback that something newer has taken over.
 */
#include "MixProgressHUD.h"

#include "MixProgressHUDView.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/ui/Window.h"

#include <QPointer>

namespace ui {

namespace {

constexpr double kMessageSeconds = 1.0;
constexpr double kFadeSeconds = 0.15;

struct HudState {
    // Clears itself when the view is destroyed, for instance along with the window that holds it;
    // hostedView() then builds a new one.
    QPointer<MixProgressHUDView> view;
    // Raised by each showNow() and each fade. A callback keeps the number it started with and does
    // nothing if it has changed since.
    quint64 generation = 0;
    bool visible = false;
    // A success or error text within its time: it stays while screens come
    // and go. A busy view asked for meanwhile shows when the time is up,
    // unless it was dismissed before.
    bool messageShowing = false;
    bool busyWaiting = false;
    QString busyText;
    QString text;
    MixProgressHUD::Kind kind = MixProgressHUD::Kind::Dismiss;
    QList<MixProgressHUD::Record> records;
};

HudState& state() {
    static HudState s;
    // A static initialiser runs once, so reset() is registered a single time, at the first use of
    // the state.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Screens, "progress view", &MixProgressHUD::reset);
    (void)registered;
    return s;
}

MixProgressHUDView* hostedView() {
    HudState& s = state();
    if (!s.view) s.view = new MixProgressHUDView();
    // The overlay lives on the key window, above every screen.
    if (kit::Window* window = kit::Window::keyWindow()) {
        // Moves the overlay when another window has become key. Without a key window the view
        // exists but is not attached by this call.
        if (s.view->parentWidget() != window) window->addSubview(s.view);
        s.view->setFrame(window->bounds());
        window->bringSubviewToFront(s.view);
    }
    return s.view;
}

void fadeOut() {
    HudState& s = state();
    if (!s.view) {
        s.visible = false;
        return;
    }
    // Taking a new number also disarms an earlier fade that is still under way.
    const quint64 generation = ++s.generation;
    QPointer<MixProgressHUDView> view = s.view;
    kit::View::animate(kFadeSeconds, [view] {
        if (view) view->setAlpha(0);
    }, [view, generation](bool) {
        HudState& st = state();
        if (st.generation != generation) return;   // a newer message took over
        // Until the fade ends, isVisible() and currentText() still report the old message.
        st.visible = false;
        if (view) view->setHidden(true);
    });
}

} // namespace

namespace {

void showNow(const QString& text, MixProgressHUD::Kind kind) {
    using Kind = MixProgressHUD::Kind;
    HudState& s = state();
    // Whatever is shown now replaces a busy view that was waiting, so the timer below cannot bring
    // that one up later.
    s.busyWaiting = false;
    MixProgressHUDView* view = hostedView();
    const auto mark = kind == Kind::Success ? MixProgressHUDView::Mark::Success
                    : kind == Kind::Error   ? MixProgressHUDView::Mark::Error
                                            : MixProgressHUDView::Mark::Spinner;
    view->setContent(text, mark);
    // An earlier fade leaves the view at alpha 0 and hidden; both must be undone.
    view->setAlpha(1);
    view->setHidden(false);
    const quint64 generation = ++s.generation;
    s.visible = true;
    s.text = text;
    s.kind = kind;
    s.messageShowing = kind == Kind::Success || kind == Kind::Error;
    if (!s.messageShowing) return;
    // An error shown 0.4 s after a success takes the next number, so the success timer finds a
    // mismatch at 1.0 s and returns, and the error stays until 1.4 s.
    kit::after(kMessageSeconds, [generation] {
        HudState& st = state();
        if (st.generation != generation) return;
        st.messageShowing = false;
        // The busy view asked for while the text showed, else nothing.
        if (st.busyWaiting) showNow(st.busyText, Kind::Busy);
        else fadeOut();
    });
}

} // namespace

void MixProgressHUD::present(const QString& text, Kind kind) {
    HudState& s = state();
    // Recorded when asked for, even if the busy view has to wait or is dismissed before it
    // appears.
    s.records.append({text, kind, kit::Scheduler::instance().now()});
    if (kind == Kind::Busy && s.messageShowing) {
        s.busyWaiting = true;
        // Only the latest text is kept: a second busy request during the same message replaces the
        // first.
        s.busyText = text;
        return;
    }
    showNow(text, kind);
}

void MixProgressHUD::show(const QString& text) { present(text, Kind::Busy); }

void MixProgressHUD::dismiss() {
    HudState& s = state();
    s.records.append({QString(), Kind::Dismiss, kit::Scheduler::instance().now()});
    // Withdraws a waiting busy view, so the message on screen fades out when its time ends.
    s.busyWaiting = false;
    // A text keeps its time; only the busy view goes at once.
    if (s.visible && !s.messageShowing) fadeOut();
}

void MixProgressHUD::showSuccess(const QString& text) { present(text, Kind::Success); }

void MixProgressHUD::showError(const QString& text) { present(text, Kind::Error); }

void MixProgressHUD::showSuccess(const QString& text, double delay) {
    kit::after(delay, [text] { showSuccess(text); });
}

void MixProgressHUD::showError(const QString& text, double delay) {
    kit::after(delay, [text] { showError(text); });
}

bool MixProgressHUD::isVisible() { return state().visible; }

QString MixProgressHUD::currentText() { return state().visible ? state().text : QString(); }

MixProgressHUD::Kind MixProgressHUD::currentKind() {
    return state().visible ? state().kind : Kind::Dismiss;
}

MixProgressHUDView* MixProgressHUD::view() { return state().view; }

QList<MixProgressHUD::Record> MixProgressHUD::records() { return state().records; }

void MixProgressHUD::clearRecords() { state().records.clear(); }

void MixProgressHUD::reset() {
    HudState& s = state();
    delete s.view.data();
    s = HudState();
}

} // namespace ui
