/*
 * Keeps a stack of screens and shows the last one under a shared navigation bar. Pushes, pops and
 * stack replacements first complete a transition still running, then change m_stack and hand the
 * old and new top to showTop. showTop places the new view, updates the bar and, when on screen,
 * sends the begin notices and schedules a closure that ends the transition, removes old views and
 * releases popped screens. m_pendingWork and m_pendingFinish hold that one outstanding ending; a
 * nonzero m_pendingWork means a transition is in progress.
 */
#include "NavigationController.h"

#include "ContainerView.h"
#include "NavigationBar.h"
#include "NavigationControllerDelegate.h"
#include "NavigationItem.h"
#include "PanGestureRecognizer.h"
#include "kit/foundation/Device.h"

namespace kit {

namespace {
constexpr double kEdgeWidth = 20.0;   // where a back-swipe may start
}

NavigationController::NavigationController(ViewControllerPtr root) {
    // The bar has no parent until loadView puts it into the root view, yet it can be styled before
    // then.
    m_bar = new NavigationBar(nullptr);
    m_bar->setBackAction([this] { popViewController(true); });
    m_popGesture = new PanGestureRecognizer({}, this);
    m_popGesture->setShouldReceiveTouch([this](const QPointF& pos) {
        // Touches starting further in than the edge strip are left to the screen's content, and
        // the root screen has nothing to go back to.
        return pos.x() <= kEdgeWidth && m_stack.size() > 1;
    });
    m_popGesture->setAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) onBackSwipe();
    });
    // A root that already belongs to another controller is not adopted, and the stack starts
    // empty.
    if (root && !root->parentViewController()) {
        m_stack << root;
        setParentOf(root.get(), this);
    }
}

NavigationController::~NavigationController() {
    // The pending ending is dropped rather than run, so the loop below does its detaching itself.
    if (m_pendingWork) Scheduler::instance().cancel(m_pendingWork);
    for (const ViewControllerPtr& vc : std::as_const(m_stack)) {
        // Takes the screens' views out of the content so they are not deleted along with it while
        // their controllers may live on.
        if (vc->isViewLoaded() && m_content && vc->view()->parentWidget() == m_content)
            vc->view()->removeFromSuperview();
        if (vc->parentViewController() == this) setParentOf(vc.get(), nullptr);
    }
    if (m_bar) {
        // The action captures this controller, so it must not remain in a bar that outlives it.
        m_bar->setBackAction({});
        m_bar->setBackItem(nullptr);
        m_bar->setItem(nullptr);
        // Once it has a parent, the bar is deleted with the root view; before that nobody else
        // would free it.
        if (!m_bar->parentWidget()) delete m_bar;
    }
}

bool NavigationController::contains(const ViewController* controller) const {
    for (const ViewControllerPtr& vc : m_stack)
        if (vc.get() == controller) return true;
    return false;
}

ViewControllerPtr NavigationController::visibleViewController() const {
    if (ViewControllerPtr presented = presentedViewController()) return presented;
    return topViewController();
}

NavigationBar* NavigationController::navigationBar() { return m_bar; }

PanGestureRecognizer* NavigationController::interactivePopGestureRecognizer() { return m_popGesture; }

QList<ViewController*> NavigationController::childrenForAppearance() const {
    if (m_stack.isEmpty()) return {};
    // Screens below the top are not on display, so they are not listed.
    return {m_stack.last().get()};
}

void NavigationController::loadView() {
    const QRectF bounds(QPointF(0, 0), Device::screenBounds().size());
    auto* root = new ContainerView(bounds);
    root->setLayoutHandler([this] { layoutChildViews(); });
    // Creation order sets the stacking: the content comes first, so the status area and the bar
    // lie above it and a screen may extend underneath them.
    m_content = new View(bounds, root);
    auto* status = new ContainerView(QRectF(0, 0, bounds.width(), NavigationBar::statusBarHeight()), root);
    // The rectangle covers the status area and bar together although only its top 20 points fall
    // inside this view, which lines the background up with the bar's own painting.
    status->setDrawHandler([this](QPainter& p, const QRectF&) {
        if (m_bar) m_bar->paintBackground(p, QRectF(0, 0, m_statusArea->frame().width(),
                                                     NavigationBar::statusBarHeight() + NavigationBar::barHeight()));
    });
    m_statusArea = status;
    m_bar->setParent(root);
    m_bar->setFrame(QRectF(0, NavigationBar::statusBarHeight(), bounds.width(), NavigationBar::barHeight()));
    // setParent leaves the bar hidden, and setNavigationBarHidden may have been called before
    // loading, so visibility is set from the flag here.
    m_bar->setVisible(!m_barHidden);
    m_statusArea->setVisible(!m_barHidden);
    m_popGesture->attachTo(root);
    setView(root);
    // Screens pushed before the view was loaded were only recorded in the stack; the top one gets
    // its place now.
    if (ViewControllerPtr top = topViewController()) placeView(top.get());
    updateBar();
}

void NavigationController::layoutChildViews() {
    if (!isViewLoaded()) return;
    const QRectF bounds(QPointF(0, 0), view()->frame().size());
    m_content->setFrame(bounds);
    m_statusArea->setFrame(QRectF(0, 0, bounds.width(), NavigationBar::statusBarHeight()));
    m_bar->setFrame(QRectF(0, NavigationBar::statusBarHeight(), bounds.width(), NavigationBar::barHeight()));
    // During a transition the outgoing screen is still in the content, so its view is resized as
    // well as the top one.
    for (const ViewControllerPtr& vc : std::as_const(m_stack))
        if (vc->isViewLoaded() && vc->view()->parentWidget() == m_content) vc->view()->setFrame(frameForView(*vc));
}

QRectF NavigationController::frameForView(const ViewController& controller) const {
    const QRectF all(QPointF(0, 0), m_content ? m_content->frame().size() : Device::screenBounds().size());
    if (m_barHidden || (controller.edgesForExtendedLayout() & RectEdgeTop)) return all;
    // Starts below the 20 points of status area and 44 of bar: content of 320 by 480 leaves a
    // frame at y = 64 that is 416 high.
    return all.adjusted(0, NavigationBar::statusBarHeight() + NavigationBar::barHeight(), 0, 0);
}

void NavigationController::placeView(ViewController* controller) {
    View* v = controller->view();
    if (!v || !m_content) return;
    m_content->addSubview(v);
    v->setFrame(frameForView(*controller));
    // Raises the view above other screens in the content only; the bar is the content's sibling
    // and stays on top.
    v->raise();
}

void NavigationController::updateBar() {
    ViewControllerPtr top = topViewController();
    // For a stack A, B, C the bar shows C's item and the back button takes its title from B.
    m_bar->setBackItem(m_stack.size() > 1 ? m_stack[m_stack.size() - 2]->navigationItem() : nullptr);
    m_bar->setItem(top ? top->navigationItem() : nullptr);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    // Before loading, the flag is enough, since loadView reads it. The second argument is ignored:
    // the change is immediate.
    if (!isViewLoaded()) return;
    m_bar->setVisible(!hidden);
    m_statusArea->setVisible(!hidden);
    if (!hidden) {
        m_bar->raise();
        m_statusArea->raise();
    }
    // Views kept below the bar take the whole height while it is hidden.
    layoutChildViews();
}

void NavigationController::pushViewController(ViewControllerPtr controller, bool animated) {
    if (!controller) return;
    // A screen popped a moment ago leaves the stack when its transition ends.
    finishTransition();
    // A screen can be in one stack once, so a repeated push or one of a screen with a parent is
    // refused.
    if (contains(controller.get()) || controller->parentViewController()) return;
    // Called while the old screen is still on top and the new one has no parent yet.
    willPushViewController(*controller);
    ViewControllerPtr oldTop = topViewController();
    m_stack << controller;
    setParentOf(controller.get(), this);
    showTop(oldTop, controller, {}, animated);
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
    // The root screen is never popped.
    if (m_stack.size() < 2) return nullptr;
    finishTransition();
    ViewControllerPtr old = m_stack.takeLast();
    showTop(old, m_stack.last(), {old}, animated);
    return old;
}

QList<ViewControllerPtr> NavigationController::popToViewController(ViewController* controller, bool animated) {
    int index = -1;
    for (int i = 0; i < m_stack.size(); ++i)
        if (m_stack[i].get() == controller) index = i;
    // An unknown screen, or one already on top, leaves the stack and any running transition
    // untouched.
    if (index < 0 || index == m_stack.size() - 1) return {};
    finishTransition();
    QList<ViewControllerPtr> removed = m_stack.mid(index + 1);
    m_stack = m_stack.mid(0, index + 1);
    // Popping A, B, C, D to B removes C and D, but the transition runs from D to B; C gets no
    // appearance calls here.
    showTop(removed.last(), m_stack.last(), removed, animated);
    return removed;
}

QList<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.size() < 2) return {};
    return NavigationController::popToViewController(m_stack.first().get(), animated);
}

void NavigationController::setViewControllers(const QList<ViewControllerPtr>& controllers, bool animated) {
    finishTransition();
    ViewControllerPtr oldTop = topViewController();
    QList<ViewControllerPtr> removed;
    for (const ViewControllerPtr& vc : std::as_const(m_stack))
        if (!controllers.contains(vc)) removed << vc;
    m_stack.clear();
    for (const ViewControllerPtr& vc : controllers) {
        // Empty entries are skipped, a repeated screen keeps its first position, and screens owned
        // by another controller are left out.
        if (!vc || m_stack.contains(vc)) continue;
        if (vc->parentViewController() && vc->parentViewController() != this) continue;
        m_stack << vc;
        setParentOf(vc.get(), this);
    }
    // Views of screens that stay but are no longer on top leave the content.
    if (m_content)
        for (const ViewControllerPtr& vc : std::as_const(m_stack))
            if (vc != m_stack.last() && vc != oldTop && vc->isViewLoaded() &&
                vc->view()->parentWidget() == m_content)
                vc->view()->removeFromSuperview();
    // Replacing A, B, C with A, D passes C as the old top, D as the new one, and B and C as
    // removed. The old top's view is left in place until the transition ends.
    showTop(oldTop, topViewController(), removed, animated);
}

void NavigationController::showTop(ViewControllerPtr oldTop, ViewControllerPtr newTop,
                                   QList<ViewControllerPtr> removed, bool animated) {
    const bool loaded = isViewLoaded();
    if (loaded && newTop) placeView(newTop.get());
    updateBar();
    // Appearance and delegate notices are sent only when the top really changes before the user's
    // eyes.
    const bool shown = loaded && isOnScreen() && oldTop != newTop;
    QPointer<NavigationController> self(this);
    // The closure holds the screens by shared pointer, so popped ones stay alive until the end,
    // but the controller only weakly, so it can be destroyed in between.
    auto finish = [self, oldTop, newTop, removed, shown, animated] {
        if (!self) return;
        if (oldTop && oldTop != newTop && oldTop->isViewLoaded() &&
            oldTop->view()->parentWidget() == self->m_content)
            oldTop->view()->removeFromSuperview();
        for (const ViewControllerPtr& vc : removed)
            if (vc->isViewLoaded() && vc->view()->parentWidget() == self->m_content)
                vc->view()->removeFromSuperview();
        if (shown) {
            if (oldTop) oldTop->endAppearanceTransition();
            if (newTop) newTop->endAppearanceTransition();
        }
        // Parents are cleared after the end notices, so a leaving screen still has its navigation
        // controller while it handles them.
        for (const ViewControllerPtr& vc : removed)
            if (vc->parentViewController() == self && !self->contains(vc.get())) setParentOf(vc.get(), nullptr);
        if (shown && newTop && self->m_delegate)
            self->m_delegate->navigationControllerDidShow(*self, *newTop, animated);
    };
    if (!shown) {
        finish();
        return;
    }
    if (oldTop) oldTop->beginAppearanceTransition(false, animated);
    if (newTop) newTop->beginAppearanceTransition(true, animated);
    if (m_delegate && newTop) m_delegate->navigationControllerWillShow(*this, *newTop, animated);
    m_pendingFinish = finish;
    auto run = [self] {
        if (!self) return;
        self->m_pendingWork = 0;
        // The stored state is cleared before the closure runs, so a push or pop made from its
        // callbacks does not find this transition still pending.
        auto fn = std::move(self->m_pendingFinish);
        self->m_pendingFinish = nullptr;
        if (fn) fn();
    };
    // Even without animation the ending waits for a later turn of the scheduler, so the caller
    // returns first.
    m_pendingWork = animated ? kit::after(transitionDuration(), run) : kit::async(run);
}

void NavigationController::finishTransition() {
    if (!m_pendingWork) return;
    // The scheduled call must be cancelled, or it would fire later and end the next transition too
    // early.
    Scheduler::instance().cancel(m_pendingWork);
    m_pendingWork = 0;
    auto fn = std::move(m_pendingFinish);
    m_pendingFinish = nullptr;
    if (fn) fn();
}

void NavigationController::appearanceTransitionEnded(bool appeared) {
    ViewControllerPtr top = topViewController();
    // Off screen, showTop does not tell the delegate, so the top screen is reported once the
    // controller itself has appeared.
    if (appeared && top && m_delegate) m_delegate->navigationControllerDidShow(*this, *top, false);
}

void NavigationController::onBackSwipe() {
    // Checked again because the stack may have shrunk since the touch began.
    if (m_stack.size() < 2) return;
    const double width = isViewLoaded() ? view()->frame().width() : Device::screenBounds().width();
    // The swipe counts only once it has gone a third of the width: in a view 320 wide, 106 points
    // are too few and 107 are enough.
    if (m_popGesture->translationInView().x() < width / 3) return;
    popViewController(true);
}

} // namespace kit
