/*
 * Holds child controllers, shows the selected one's view with a tab bar below it, and sends
 * appearance events when the selection changes on screen. Taps enter at userDidTapTab, which
 * consults the delegate around select(); selection by code reaches select() without it. From there
 * placeSelected swaps the views inside the root and layoutChildViews sets the frames. Both do
 * nothing until the root view is loaded, so tabs and selection can be set up before that.
 */
#include "TabBarController.h"

#include "ContainerView.h"
#include "kit/foundation/Device.h"
#include "TabBar.h"
#include "TabBarControllerDelegate.h"
#include "TabBarItem.h"

#include "kit/foundation/Clock.h"

namespace kit {

TabBarController::TabBarController() {
    // The bar exists before any root view, so items and selection can go to it at once. loadView()
    // gives it a parent; the destructor deletes it only if that never happened.
    m_tabBar = new TabBar(nullptr);
    m_tabBar->setTapHandler([this](int index) { userDidTapTab(index); });
}

TabBarController::~TabBarController() {
    for (const ViewControllerPtr& vc : std::as_const(m_tabs)) {
        // A QWidget deletes its child widgets, so a tab's view is taken out of the root before the
        // root can go.
        if (vc->isViewLoaded() && isViewLoaded() && vc->view()->parentWidget() == view())
            vc->view()->removeFromSuperview();
        // A child that has since moved to another container keeps its new parent.
        if (vc->parentViewController() == this) setParentOf(vc.get(), nullptr);
    }
    if (m_tabBar && !m_tabBar->parentWidget()) delete m_tabBar;
}

void TabBarController::setViewControllers(const QList<ViewControllerPtr>& controllers) {
    // Looked up before m_tabs changes, because the selection is stored as an index.
    ViewControllerPtr old = selectedViewController();
    const bool shown = isOnScreen() && isViewLoaded();
    for (const ViewControllerPtr& vc : std::as_const(m_tabs)) {
        if (controllers.contains(vc)) continue;
        if (vc->isViewLoaded() && isViewLoaded() && vc->view()->parentWidget() == view())
            vc->view()->removeFromSuperview();
        setParentOf(vc.get(), nullptr);
    }
    m_tabs.clear();
    for (const ViewControllerPtr& vc : controllers) {
        // Nulls and repeats are skipped, so tab indexes can be lower than positions in the given
        // list.
        if (!vc || m_tabs.contains(vc)) continue;
        m_tabs << vc;
        setParentOf(vc.get(), this);
    }
    // The selection follows the controller, not the index: with B selected, A B C becoming C B
    // gives 1, becoming C A gives 0, and an empty list gives -1.
    int index = old ? int(m_tabs.indexOf(old)) : -1;
    if (index < 0) index = m_tabs.isEmpty() ? -1 : 0;
    m_selected = index;
    tabBarItemsChanged();
    ViewControllerPtr now = selectedViewController();
    if (now == old) return;
    if (shown && old) {
        // The old screen finishes disappearing before the views are swapped; only the new one's
        // end of appearing waits for the next turn.
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    placeSelected();
    if (shown && now) {
        now->beginAppearanceTransition(true, false);
        kit::async([now] { now->endAppearanceTransition(); });
    }
}

ViewControllerPtr TabBarController::selectedViewController() const {
    if (m_selected < 0 || m_selected >= m_tabs.size()) return nullptr;
    return m_tabs[m_selected];
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= m_tabs.size() || index == m_selected) return;
    select(index);
}

void TabBarController::setSelectedViewController(ViewController* controller) {
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].get() == controller) setSelectedIndex(i);
}

void TabBarController::select(int index) {
    ViewControllerPtr old = selectedViewController();
    m_selected = index;
    ViewControllerPtr now = selectedViewController();
    m_tabBar->setSelectedIndex(index);
    const bool shown = isOnScreen() && isViewLoaded();
    // The old screen is told while its view is still in place, the new one once its view has been
    // placed. Off screen, only the index, the bar and the views change.
    if (shown && old) old->beginAppearanceTransition(false, false);
    placeSelected();
    if (shown && now) now->beginAppearanceTransition(true, false);
    if (!shown) return;
    kit::async([old, now] {
        if (old) old->endAppearanceTransition();
        if (now) now->endAppearanceTransition();
    });
}

TabBar* TabBarController::tabBar() { return m_tabBar; }

void TabBarController::setTabBarHidden(bool hidden) {
    m_tabBarHidden = hidden;
    // Before loadView() the bar has no parent, and showing a parentless widget would open it as a
    // window of its own.
    m_tabBar->setVisible(!hidden && isViewLoaded());
    layoutChildViews();
}

void TabBarController::userDidTapTab(int index) {
    if (index < 0 || index >= m_tabs.size()) return;
    // A copy, so that did-select names the tapped controller even if the tabs change during the
    // calls.
    ViewControllerPtr target = m_tabs[index];
    if (m_delegate && !m_delegate->tabBarControllerShouldSelect(*this, *target)) return;
    // A tap on the current tab skips the switch but still reaches both delegate calls.
    if (index != m_selected) select(index);
    if (m_delegate) m_delegate->tabBarControllerDidSelect(*this, *target);
}

void TabBarController::tabBarItemsChanged() {
    QList<TabBarItem*> items;
    for (const ViewControllerPtr& vc : std::as_const(m_tabs)) items << vc->tabBarItem();
    m_tabBar->setItems(items);
    m_tabBar->setSelectedIndex(m_selected);
}

QList<ViewController*> TabBarController::childrenForAppearance() const {
    ViewControllerPtr selected = selectedViewController();
    if (!selected) return {};
    return {selected.get()};
}

void TabBarController::loadView() {
    auto* root = new ContainerView(QRectF(QPointF(0, 0), Device::screenBounds().size()));
    root->setLayoutHandler([this] { layoutChildViews(); });
    m_tabBar->setParent(root);
    // Needed after setParent(), which hides a widget.
    m_tabBar->setVisible(!m_tabBarHidden);
    // Must come before the two calls below, which return at once while no view is loaded.
    setView(root);
    placeSelected();
    layoutChildViews();
}

void TabBarController::placeSelected() {
    if (!isViewLoaded()) return;
    View* root = view();
    ViewControllerPtr selected = selectedViewController();
    for (const ViewControllerPtr& vc : std::as_const(m_tabs))
        if (vc != selected && vc->isViewLoaded() && vc->view()->parentWidget() == root)
            vc->view()->removeFromSuperview();
    if (selected) {
        View* v = selected->view();
        root->addSubview(v);
        v->lower();
    }
    layoutChildViews();
}

void TabBarController::layoutChildViews() {
    if (!isViewLoaded()) return;
    const QSizeF size = view()->frame().size();
    const bool barShown = !m_tabBarHidden;
    // In a root 568 high the bar sits at 519; the selected view is 519 high with the bar shown and
    // 568 with it hidden.
    m_tabBar->setFrame(QRectF(0, size.height() - TabBar::barHeight(), size.width(), TabBar::barHeight()));
    if (barShown) m_tabBar->raise();
    ViewControllerPtr selected = selectedViewController();
    if (selected && selected->isViewLoaded())
        selected->view()->setFrame(QRectF(0, 0, size.width(),
                                          barShown ? size.height() - TabBar::barHeight() : size.height()));
}

} // namespace kit
