#pragma once
// The navigation stack of one stack record. Marks pushed screens, moves to
// a screen by pushing or popping, and has an optional snapshot swipe-back,
// which the router switches off in every stack.

#include "StackInfo.h"

#include "kit/ui/ContainerView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PanGestureRecognizer.h"

#include <QImage>
#include <QPointF>
#include <QPointer>

namespace app {

class PMNavigationController : public kit::NavigationController {
    Q_OBJECT
public:
    // The root goes in through the stack's own push, so it starts pushed.
    explicit PMNavigationController(kit::ViewControllerPtr root = {});
    ~PMNavigationController() override;

    StackInfoPtr stackInfo() const { return m_stackInfo; }
    void setStackInfo(StackInfoPtr info) { m_stackInfo = std::move(info); }

    bool useMutilLayer() const { return m_useMutilLayer; }
    void setUseMutilLayer(bool use);

    void pushViewController(kit::ViewControllerPtr controller, bool animated) override;
    kit::ViewControllerPtr popViewController(bool animated) override;
    QList<kit::ViewControllerPtr> popToViewController(kit::ViewController* controller, bool animated) override;
    QList<kit::ViewControllerPtr> popToRootViewController(bool animated) override;
    void presentViewController(kit::ViewControllerPtr controller, bool animated,
                               std::function<void()> completion = {}) override;

    void loadView() override;

    // Nothing when `controller` is the top screen; pops to it when the
    // stack holds it; pushes it otherwise.
    void locateToViewController(kit::ViewControllerPtr controller, bool animated);

    // Snapshot swipe-back parts.
    void addGesture();
    void removeGesture();
    QList<QImage> captureQueue() const { return m_captureQueue; }
    // An image of `view` at the screen's scale; null when it cannot be taken.
    static QImage captureView(QWidget* view);
    static double getPercent(const kit::View* view, double move);
    kit::PanGestureRecognizer* panGesture() const { return m_panGesture; }

protected:
    void willPushViewController(kit::ViewController& controller) override;

private:
    void handlePanGesture(kit::GestureRecognizer& gesture);
    void dropSnapshots(int count);

    StackInfoPtr m_stackInfo;
    bool m_useMutilLayer = true;
    QList<QImage> m_captureQueue;
    QPointer<kit::PanGestureRecognizer> m_panGesture;
    QPointer<kit::ContainerView> m_lastCaptureView;
    QPointer<kit::View> m_shadowView;
    QImage m_lastCapture;
    double m_captureScale = 0.94;
    QPointF m_lastPt;
};

} // namespace app
