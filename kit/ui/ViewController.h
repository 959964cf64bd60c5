#pragma once
// A screen: owns one root view, made lazily, and receives the appearance
// callbacks in the platform's order whenever its containers (navigation
// stack, tab bar, modal presentation, window) show or hide it.
//
// Controllers are held by shared pointers wherever the platform holds them
// strongly (stacks, tab lists, presentations, pools); links up the tree
// (parent, presenting controller) are weak.

#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "View.h"

namespace kit {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class Window;
class ViewController;

using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

enum RectEdge { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4,
                RectEdgeRight = 8, RectEdgeAll = 15 };

class ViewController : public QObject, public std::enable_shared_from_this<ViewController> {
    Q_OBJECT
public:
    ViewController();
    ~ViewController() override;

    // Root view, made on first use: loadView(), then viewDidLoad() once.
    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Replaces the root view. The new one takes the old one's place on
    // screen; the old one is deleted later.
    void setView(View* view);

    // Lifecycle hooks. Overrides call the base first.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void didReceiveMemoryWarning() {}

    AppearanceState appearanceState() const { return m_appearance; }
    // Shown or being shown (between will-appear and will-disappear).
    bool isOnScreen() const {
        return m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared;
    }

    // Title: also the navigation item's title.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();
    void setTabBarItem(TabBarItem* item);   // takes ownership

    // Containment.
    ViewController* parentViewController() const { return m_parent; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    // The controller at the top of this one's parent chain.
    ViewController* rootAncestor();

    // Full-screen modal presentation. A present asked while another present
    // or dismiss is running waits for it to end.
    virtual void presentViewController(ViewControllerPtr controller, bool animated,
                                       std::function<void()> completion = {});
    // Dismisses what this controller (or its root ancestor) presents, or,
    // when it presents nothing, the presentation that shows it.
    virtual void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewControllerPtr presentedViewController() const;
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }

    // Flags the platform keeps for layouts; stored only.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }
    bool automaticallyAdjustsScrollViewInsets() const { return m_autoInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_autoInsets = adjusts; }
    // The edges under which the view reaches (RectEdge bits; all at first).
    // Without RectEdgeTop a navigation stack places the view below its bars,
    // so content at y 0 shows under them, not behind them; the view keeps
    // the whole screen while the stack hides its bar.
    int edgesForExtendedLayout() const { return m_edges; }
    void setEdgesForExtendedLayout(int edges);
    bool extendedLayoutIncludesOpaqueBars() const { return m_includesOpaque; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { m_includesOpaque = includes; }

    // Ends editing in the view's subtree (keyboard away).
    void endEditing();

    // Appearance driving, used by containers. `begin` calls will-appear or
    // will-disappear (once per change of state) and passes it on to the
    // children that are shown; `end` calls the matching did-callback.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The children whose appearance follows this controller's.
    virtual QList<ViewController*> childrenForAppearance() const { return {}; }

    // Duration of an animated screen transition, seconds.
    static constexpr double transitionDuration() { return 0.3; }

    // The window whose root chain shows this controller, if any.
    Window* window() const;

    // Drops presentations waiting for one that will never end (tests).
    static void resetPresentationsForTesting();

    // Replies, timers and notices that may arrive after the screen is gone
    // run through lifetime().guard(...) and then do nothing.
    const Lifetime& lifetime() const { return m_lifetime; }

signals:
    void viewLoaded();

protected:
    // Called once an appearance change has reached this controller's
    // children (did-appear or did-disappear done).
    virtual void appearanceTransitionEnded(bool appeared) {}
    // Containers set the parent link of their children.
    static void setParentOf(ViewController* child, ViewController* parent);
    // Called on a container after a child view has been placed or the
    // container's geometry changed.
    virtual void layoutChildViews() {}

private:
    friend class Window;
    friend class PresentationQueue;
    void runPresent(ViewControllerPtr controller, bool animated, std::function<void()> completion);
    void runDismiss(bool animated, std::function<void()> completion);
    View* presentationLayer();
    ViewController* topPresentedOrSelf();

    QPointer<View> m_view;
    bool m_loadingView = false;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_lastAnimated = false;
    QString m_title;
    NavigationItem* m_navigationItem = nullptr;
    TabBarItem* m_tabBarItem = nullptr;
    QPointer<ViewController> m_parent;
    ViewControllerPtr m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<Window> m_window;   // set on a window's root controller
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    bool m_hidesBottomBar = false;
    bool m_autoInsets = true;
    int m_edges = RectEdgeAll;
    bool m_includesOpaque = false;
    Lifetime m_lifetime;
};

} // namespace kit
