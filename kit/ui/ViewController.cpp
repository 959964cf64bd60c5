/*
 * Runs the life of a screen: its root view is built on demand, its appearance changes come as
 * begin/end pairs, and its modal presentations take turns. Parent links climb to a container root,
 * and presentation links join one root to the next, so most lookups climb before they read
 * anything. A present or dismiss goes through the queue, sets its links and calls the
 * will-callbacks at once, and leaves the did-callbacks, the completion and the release of the
 * queue to a later closure. Each path through such an operation has to reach finished(), or later
 * requests wait forever.
 */
#include "ViewController.h"

#include "NavigationController.h"
#include "NavigationItem.h"
#include "kit/foundation/Device.h"
#include "TabBarController.h"
#include "TabBarItem.h"
#include "WebView.h"
#include "Window.h"

#include "kit/foundation/Clock.h"

#include <deque>

namespace kit {

// Presentations and dismissals run one at a time: one asked while another
// is under way waits for it to end (a dismiss directly followed by a
// present works).
class PresentationQueue {
public:
    static void run(std::function<void()> op) {
        auto& q = instance();
        if (q.busy) {
            q.pending.push_back(std::move(op));
            return;
        }
        // Set before op() runs, because op() may call finished() itself when it has nothing to do,
        // and that must leave the queue idle.
        q.busy = true;
        op();
    }
    static void finished() {
        auto& q = instance();
        q.busy = false;
        if (q.pending.empty()) return;
        auto next = std::move(q.pending.front());
        // Taken off the queue before it runs: next() may call finished() again from inside, which
        // must find the following entry, not this one.
        q.pending.pop_front();
        q.busy = true;
        next();
    }
    static void reset() {
        auto& q = instance();
        q.busy = false;
        q.pending.clear();
    }

private:
    static PresentationQueue& instance() {
        static PresentationQueue q;
        return q;
    }
    bool busy = false;
    std::deque<std::function<void()>> pending;
};

void ViewController::resetPresentationsForTesting() { PresentationQueue::reset(); }

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The presented view sits in the window's layer, not inside this root view, so deleting this
    // view would leave it on screen.
    if (m_presented && m_presented->m_view) m_presented->m_view->removeFromSuperview();
    if (m_presented) m_presented->m_presenting = nullptr;
    // m_view is a QPointer: a view already deleted with its parent widget reads as null here and
    // is not deleted twice.
    if (m_view) delete m_view.data();
}

View* ViewController::view() {
    if (!m_view && !m_loadingView) {
        // While this is set, a view() call from inside loadView() returns what is there so far,
        // possibly null, instead of recursing. It is cleared before viewDidLoad(), which can use
        // view() normally.
        m_loadingView = true;
        loadView();
        if (!m_view) setView(new View(QRectF(QPointF(0, 0), Device::screenBounds().size())));
        m_loadingView = false;
        viewDidLoad();
        emit viewLoaded();
    }
    return m_view;
}

void ViewController::setEdgesForExtendedLayout(int edges) {
    if (m_edges == edges) return;
    m_edges = edges;
    // A view already in its stack moves now.
    if (ViewController* nav = navigationController()) nav->layoutChildViews();
}

void ViewController::loadView() {
    auto* v = new View(QRectF(QPointF(0, 0), Device::screenBounds().size()));
    setView(v);
}

void ViewController::setView(View* view) {
    if (view == m_view) return;
    View* old = m_view;
    m_view = view;
    // Passing null drops the old view without a successor, and the next view() call loads a new
    // one.
    if (!old) return;
    // The old root now inside the new one stays there.
    if (view && view->isAncestorOf(old)) return;
    // The new root takes the old one's place in the hierarchy.
    if (QWidget* parent = old->parentWidget(); parent && view) {
        view->setParent(parent);
        view->setFrame(old->frame());
        // stackUnder() works between siblings, so the new view needs its parent first.
        view->stackUnder(old);
        // setParent() leaves a widget hidden, so the new view has to be shown again unless the old
        // one was hidden explicitly.
        if (!old->isHidden()) view->show();
    }
    old->hide();
    old->setParent(nullptr);
    // Deleted later because the call may come from one of the old view's own handlers.
    old->deleteLater();
}

void ViewController::setTitle(const QString& title) {
    m_title = title;
    navigationItem()->setTitle(title);
    // A tab item not made yet needs no update: tabBarItem() takes m_title when it creates one.
    if (m_tabBarItem) m_tabBarItem->setTitle(title);
}

NavigationItem* ViewController::navigationItem() {
    if (!m_navigationItem) m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

TabBarItem* ViewController::tabBarItem() {
    if (!m_tabBarItem) m_tabBarItem = new TabBarItem(m_title, {}, 0, this);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(TabBarItem* item) {
    if (item == m_tabBarItem) return;
    if (m_tabBarItem) m_tabBarItem->deleteLater();
    m_tabBarItem = item;
    if (item) item->setParent(this);
    if (auto* tabs = tabBarController()) tabs->tabBarItemsChanged();
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller asking for its own gets an
    // enclosing one or null, not itself.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = qobject_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* tabs = qobject_cast<TabBarController*>(p)) return tabs;
    return nullptr;
}

ViewController* ViewController::rootAncestor() {
    ViewController* vc = this;
    while (vc->m_parent) vc = vc->m_parent;
    return vc;
}

ViewController* ViewController::topPresentedOrSelf() {
    // With root R presenting A and A presenting B, a child of R gets B. One being dismissed is not
    // counted, nor is anything above it.
    ViewController* vc = rootAncestor();
    while (vc->m_presented && !vc->m_presented->m_beingDismissed) vc = vc->m_presented.get();
    return vc;
}

void ViewController::setParentOf(ViewController* child, ViewController* parent) {
    if (!child) return;
    // Moving straight from one parent to another does not count as leaving, so the pages stay
    // loaded.
    const bool leaves = child->m_parent && !parent;
    child->m_parent = parent;
    // A screen taken off its stack shows no web page until it is shown again
    // and loads one: its pages go now (the web views stay), so a screen kept
    // for its next visit keeps no web engine busy.
    if (leaves && child->m_view)
        for (WebView* web : child->m_view->findChildren<WebView*>()) web->releaseEngine();
}

Window* ViewController::window() const {
    const ViewController* vc = this;
    // Climbs parents to a root, crosses to the presenter, and repeats until a root that nobody
    // presents; that one carries the window link.
    while (true) {
        while (vc->m_parent) vc = vc->m_parent;
        if (!vc->m_presenting) break;
        vc = vc->m_presenting;
    }
    return vc->m_window;
}

void ViewController::endEditing() {
    if (m_view) m_view->endEditing(true);
}

// ---- appearance ----

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // Already Appearing or Appeared: the repeated call stops here and does not reach the
        // children either.
        if (isOnScreen()) return;
        m_appearance = AppearanceState::Appearing;
        // Loads the view now, so viewDidLoad() comes before viewWillAppear().
        view();
        m_lastAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen()) return;
        m_appearance = AppearanceState::Disappearing;
        m_lastAnimated = animated;
        viewWillDisappear(animated);
    }
    // Asked after the will-callback, so children added or switched in it are included.
    const QList<ViewController*> children = childrenForAppearance();
    for (ViewController* child : children) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    bool appeared;
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        appeared = true;
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        appeared = false;
        viewDidDisappear(m_lastAnimated);
    } else {
        // No begin is pending, so there is nothing to end. This makes a second call harmless.
        return;
    }
    const QList<ViewController*> children = childrenForAppearance();
    for (ViewController* child : children) child->endAppearanceTransition();
    // Comes last: for parent P with child C the order is P did-appear, C did-appear, C ended, P
    // ended.
    appearanceTransitionEnded(appeared);
}

// ---- presentation ----

ViewControllerPtr ViewController::presentedViewController() const {
    const ViewController* vc = this;
    while (vc->m_parent) vc = vc->m_parent;
    return vc->m_presented;
}

ViewController* ViewController::presentingViewController() const {
    const ViewController* vc = this;
    while (vc->m_parent) vc = vc->m_parent;
    return vc->m_presenting;
}

View* ViewController::presentationLayer() {
    ViewController* vc = this;
    while (true) {
        vc = vc->rootAncestor();
        if (!vc->m_presenting) break;
        vc = vc->m_presenting;
    }
    return vc->m_window ? vc->m_window->screenLayer() : nullptr;
}

void ViewController::presentViewController(ViewControllerPtr controller, bool animated,
                                          std::function<void()> completion) {
    if (!controller) return;
    // The waiting request holds the presenter weakly but the controller strongly. If the presenter
    // dies first, the turn is passed on and the completion is not called.
    QPointer<ViewController> self(this);
    PresentationQueue::run([self, controller, animated, completion] {
        if (!self) {
            PresentationQueue::finished();
            return;
        }
        self->runPresent(controller, animated, completion);
    });
}

void ViewController::runPresent(ViewControllerPtr controller, bool animated, std::function<void()> completion) {
    // Chosen when the turn comes, not when asked: A and B presented back to back from one screen
    // end up as B on top of A.
    ViewController* host = topPresentedOrSelf();
    // A controller shows in one place at a time.
    if (controller->m_presenting || controller->m_parent || controller.get() == host ||
        host->m_presented) {
        // A refused present drops its completion but still has to free the queue.
        PresentationQueue::finished();
        return;
    }
    host->m_presented = controller;
    controller->m_presenting = host;
    controller->m_beingPresented = true;

    View* layer = presentationLayer();
    // Without a window the links are still set and the completion still runs; only the view is not
    // placed.
    if (layer) {
        View* v = controller->view();
        layer->addSubview(v);
        v->setFrame(QRectF(QPointF(0, 0), layer->frame().size()));
        v->raise();
    }
    // Read before the begin calls change the state, and reused in the closure so that each begin
    // gets its matching end.
    const bool shown = host->isOnScreen();
    if (shown) {
        host->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> hostRef(host);
    auto finish = [hostRef, controller, shown, completion] {
        controller->m_beingPresented = false;
        // The host stays visible behind the incoming view until the transition ends.
        if (hostRef && hostRef->m_view && hostRef->m_presented == controller) hostRef->m_view->hide();
        if (shown) {
            if (hostRef) hostRef->endAppearanceTransition();
            controller->endAppearanceTransition();
        }
        // The queue is still busy here, so a present asked from the completion lines up behind
        // those already waiting.
        if (completion) completion();
        PresentationQueue::finished();
    };
    if (animated) kit::after(transitionDuration(), finish);
    else kit::async(finish);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    QPointer<ViewController> self(this);
    PresentationQueue::run([self, animated, completion] {
        if (!self) {
            PresentationQueue::finished();
            return;
        }
        self->runDismiss(animated, completion);
    });
}

void ViewController::runDismiss(bool animated, std::function<void()> completion) {
    ViewController* root = rootAncestor();
    ViewController* presenter = nullptr;
    // With R presenting A and A presenting B, a dismiss on R removes A and B, while one on A or on
    // B removes just B.
    if (root->m_presented) presenter = root;
    else if (root->m_presenting) presenter = root->m_presenting;
    if (!presenter || !presenter->m_presented) {
        // Having nothing to dismiss is no failure: the completion still runs.
        if (completion) kit::async(completion);
        PresentationQueue::finished();
        return;
    }
    ViewControllerPtr target = presenter->m_presented;
    // Everything presented above the target goes with it; only the one on
    // top and the presenter see the change.
    QList<ViewControllerPtr> chain;
    // Target first, topmost last. These shared pointers keep the controllers alive until the
    // closure is done with them.
    for (ViewControllerPtr vc = target; vc; vc = vc->m_presented) chain << vc;
    ViewController* top = chain.last().get();
    const bool shown = top->isOnScreen();
    target->m_beingDismissed = true;
    // Undoes the hide() from the end of the present, so the presenter is visible while the top
    // view leaves.
    if (presenter->m_view) presenter->m_view->show();
    if (shown) {
        top->beginAppearanceTransition(false, animated);
        presenter->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> presenterRef(presenter);
    auto finish = [presenterRef, chain, shown, completion] {
        if (shown) {
            chain.last()->endAppearanceTransition();
            if (presenterRef) presenterRef->endAppearanceTransition();
        }
        for (const ViewControllerPtr& vc : chain) {
            if (vc->m_view) vc->m_view->removeFromSuperview();
            // Cutting this link cannot destroy the next controller in the loop, since chain still
            // holds it.
            vc->m_presented.reset();
            vc->m_presenting = nullptr;
            vc->m_beingDismissed = false;
        }
        if (presenterRef && presenterRef->m_presented == chain.first()) presenterRef->m_presented.reset();
        if (completion) completion();
        PresentationQueue::finished();
    };
    if (animated) kit::after(transitionDuration(), finish);
    else kit::async(finish);
}

} // namespace kit
