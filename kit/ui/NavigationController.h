#pragma once
// A stack of screens with a navigation bar. Push, pop, pop-to, pop-to-root
// and present are virtual so a stack can mark its screens; every pop (the
// back gesture's too) goes through popViewController().
//
// Callbacks follow the platform: the stack's list changes at once; the
// leaving top gets will-disappear and the arriving one will-appear, then
// after the transition (0.3 s when animated, the next turn otherwise)
// did-disappear, did-appear and the delegate's did-show. A stack that is not
// on screen changes silently; its top appears when the stack is shown.

#include "ViewController.h"

#include "kit/foundation/Clock.h"

namespace kit {

class NavigationBar;
class NavigationControllerDelegate;
class PanGestureRecognizer;

class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewControllerPtr root = {});
    ~NavigationController() override;

    virtual void pushViewController(ViewControllerPtr controller, bool animated);
    virtual ViewControllerPtr popViewController(bool animated);
    virtual QList<ViewControllerPtr> popToViewController(ViewController* controller, bool animated);
    virtual QList<ViewControllerPtr> popToRootViewController(bool animated);
    void setViewControllers(const QList<ViewControllerPtr>& controllers, bool animated = false);

    QList<ViewControllerPtr> viewControllers() const { return m_stack; }
    int count() const { return int(m_stack.size()); }
    bool contains(const ViewController* controller) const;
    ViewControllerPtr topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    // The top screen, or what the stack presents over it.
    ViewControllerPtr visibleViewController() const;

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    NavigationControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate* delegate) { m_delegate = delegate; }

    // The system back-swipe: a drag from the left edge pops the top screen
    // (through popViewController) while enabled and more than one screen
    // shows. Tests swipe with its simulate().
    PanGestureRecognizer* interactivePopGestureRecognizer();

    // True between the start and the end of a push or pop.
    bool isTransitioning() const { return m_pendingWork != 0; }

    QList<ViewController*> childrenForAppearance() const override;
    void loadView() override;

protected:
    // A push is decided: called before the pushed controller's view loads or
    // appears.
    virtual void willPushViewController(ViewController& controller) {}
    void appearanceTransitionEnded(bool appeared) override;
    void layoutChildViews() override;

private:
    void finishTransition();
    // Makes `newTop` the shown screen after a change of the list; `removed`
    // are the screens that left the stack.
    void showTop(ViewControllerPtr oldTop, ViewControllerPtr newTop,
                 QList<ViewControllerPtr> removed, bool animated);
    void placeView(ViewController* controller);
    // Where a screen's view goes: the whole content area, or the part below
    // the bars when the screen's layout does not extend under their top edge.
    QRectF frameForView(const ViewController& controller) const;
    void updateBar();
    void onBackSwipe();

    QList<ViewControllerPtr> m_stack;
    NavigationBar* m_bar = nullptr;
    View* m_content = nullptr;
    View* m_statusArea = nullptr;
    bool m_barHidden = false;
    NavigationControllerDelegate* m_delegate = nullptr;
    PanGestureRecognizer* m_popGesture = nullptr;
    WorkId m_pendingWork = 0;
    std::function<void()> m_pendingFinish;
};

} // namespace kit
