/*
 * Extends the kit's navigation stack with bookkeeping for each push and pop: the pushed flag and
 * the visit of PMViewController screens, and a queue of snapshots for the swipe back. A push takes
 * a snapshot, sets the flag and then lets the base class push. A pop clears the flag of the screen
 * it returns to, lets the base class pop, then drops the matching snapshots and ends the visits of
 * the screens that left. The pan handler shows the newest snapshot beneath the moving view and
 * finishes through popViewController(), so a swipe gets the same bookkeeping.
 */
#include "PMNavigationController.h"

#include "PMViewController.h"

#include "kit/foundation/Device.h"
#include "kit/ui/ContainerView.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"

#include <QPainter>

namespace app {

namespace {
void markPushed(kit::ViewController* vc, bool pushed) {
    if (auto* pm = qobject_cast<PMViewController*>(vc)) pm->setIsPush(pushed);
}

// Screens that left the stack: their visits are over.
void endVisits(const QList<kit::ViewControllerPtr>& removed) {
    for (const kit::ViewControllerPtr& vc : removed)
        if (auto* pm = qobject_cast<PMViewController*>(vc.get())) pm->endVisit();
}
} // namespace

PMNavigationController::PMNavigationController(kit::ViewControllerPtr root) {
    addGesture();
    if (root) pushViewController(root, false);
}

// The capture view goes first: a shadow view inside it is deleted along with it, and the QPointer
// then reads null. A shadow view with no parent has no other owner, so it is deleted here.
PMNavigationController::~PMNavigationController() {
    if (m_lastCaptureView) delete m_lastCaptureView.data();
    if (m_shadowView && !m_shadowView->parentWidget()) delete m_shadowView.data();
}

void PMNavigationController::loadView() {
    kit::NavigationController::loadView();
    // A gesture made before the view existed, as in the constructor, is attached now; addGesture()
    // attaches it itself when the view is already loaded.
    if (m_panGesture) m_panGesture->attachTo(view());
}

void PMNavigationController::setUseMutilLayer(bool use) {
    // Set before addGesture(), which returns at once while the flag is off.
    m_useMutilLayer = use;
    if (use) {
        if (!m_panGesture) addGesture();
    } else {
        removeGesture();
    }
}

void PMNavigationController::addGesture() {
    if (!m_useMutilLayer || m_panGesture) return;
    m_panGesture = new kit::PanGestureRecognizer([this](kit::GestureRecognizer& g) { handlePanGesture(g); }, this);
    if (isViewLoaded()) m_panGesture->attachTo(view());
    // removeGesture() leaves the shadow view alone, so switching the gesture off and on again
    // reuses it.
    if (!m_shadowView) {
        m_shadowView = new kit::View(kit::Device::screenBounds());
        m_shadowView->setBackgroundColor(Qt::black);
        m_shadowView->setAlpha(0);
    }
}

void PMNavigationController::removeGesture() {
    if (!m_panGesture) return;
    m_panGesture->detach();
    // Deleting the object clears the QPointer, which is what lets addGesture() make a new one.
    delete m_panGesture.data();
}

QImage PMNavigationController::captureView(QWidget* view) {
    if (!view || view->width() <= 0 || view->height() <= 0) return {};
    const double scale = kit::Device::screenScale();
    // A 320 x 480 view at scale 2 gives 640 x 960 pixels. With the pixel ratio set, the painter
    // still works in points. The fill is needed because a new QImage holds undefined pixels.
    QImage image(QSize(int(view->width() * scale), int(view->height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    view->render(&p);
    return image;
}

double PMNavigationController::getPercent(const kit::View* view, double move) {
    if (!view || view->frame().width() == 0) return 0;
    return (move + view->frame().x()) / view->frame().width();
}

void PMNavigationController::pushViewController(kit::ViewControllerPtr controller, bool animated) {
    if (m_useMutilLayer) {
        // The snapshot is taken before the base class pushes, while the old screen still shows.
        // The tab controller's view is preferred, so the picture includes the tab bar. With
        // neither view loaded, captureView() gets null and nothing is queued.
        QWidget* source = nullptr;
        if (kit::TabBarController* tabs = tabBarController(); tabs && tabs->isViewLoaded()) source = tabs->view();
        else if (isViewLoaded()) source = view();
        QImage shot = captureView(source);
        if (!shot.isNull()) m_captureQueue << shot;
    }
    markPushed(controller.get(), true);
    kit::NavigationController::pushViewController(controller, animated);
}

void PMNavigationController::willPushViewController(kit::ViewController& controller) {
    // Each push is a visit of its own; it begins before the screen loads or
    // appears, so the work it starts then belongs to it.
    if (auto* pm = qobject_cast<PMViewController*>(&controller)) pm->beginVisit();
}

kit::ViewControllerPtr PMNavigationController::popViewController(bool animated) {
    QList<kit::ViewControllerPtr> stack = viewControllers();
    // With only the root left below, the root keeps its flag.
    if (stack.size() > 2) markPushed(stack[stack.size() - 2].get(), false);
    // The base class decides whether anything leaves the stack. On a null result both the
    // snapshots and the visits stay as they are.
    kit::ViewControllerPtr popped = kit::NavigationController::popViewController(animated);
    if (popped && !m_captureQueue.isEmpty()) m_captureQueue.removeLast();
    if (popped) endVisits({popped});
    return popped;
}

void PMNavigationController::dropSnapshots(int count) {
    // Three snapshots and a count of 2 leave one. A count above the queue's size changes nothing,
    // as the new size would be negative.
    if (count > 0 && m_captureQueue.size() >= count) m_captureQueue.resize(m_captureQueue.size() - count);
}

QList<kit::ViewControllerPtr> PMNavigationController::popToViewController(kit::ViewController* controller,
                                                                         bool animated) {
    markPushed(controller, false);
    QList<kit::ViewControllerPtr> popped = kit::NavigationController::popToViewController(controller, animated);
    dropSnapshots(int(popped.size()));
    endVisits(popped);
    return popped;
}

QList<kit::ViewControllerPtr> PMNavigationController::popToRootViewController(bool animated) {
    QList<kit::ViewControllerPtr> stack = viewControllers();
    // Clears the root's flag, which popViewController() leaves set when it goes from two screens
    // to one.
    if (!stack.isEmpty()) markPushed(stack.first().get(), false);
    QList<kit::ViewControllerPtr> popped = kit::NavigationController::popToRootViewController(animated);
    dropSnapshots(int(popped.size()));
    endVisits(popped);
    return popped;
}

void PMNavigationController::presentViewController(kit::ViewControllerPtr controller, bool animated,
                                                   std::function<void()> completion) {
    kit::NavigationController::presentViewController(controller, animated, std::move(completion));
    // The flag cleared is that of this stack's own top screen, not one set on `controller`.
    if (kit::ViewControllerPtr top = topViewController()) markPushed(top.get(), false);
}

void PMNavigationController::locateToViewController(kit::ViewControllerPtr controller, bool animated) {
    if (!controller || controller == topViewController()) return;
    // The stack is searched before pushing, so a screen it already holds is not put in a second
    // time.
    if (contains(controller.get())) popToViewController(controller.get(), animated);
    else pushViewController(controller, animated);
}

void PMNavigationController::handlePanGesture(kit::GestureRecognizer& gesture) {
    if (!isViewLoaded() || count() <= 1) return;
    auto& pan = static_cast<kit::PanGestureRecognizer&>(gesture);
    kit::View* v = view();
    kit::View* host = v->superview();
    const double d = pan.translationInView(topViewController() ? topViewController()->view() : v).x();
    switch (gesture.state()) {
    case kit::GestureState::Began: {
        if (m_captureQueue.isEmpty() || !host) return;
        // The newest snapshot was taken just before the current top screen was pushed, so it shows
        // what a pop returns to.
        m_lastCapture = m_captureQueue.last();
        m_captureScale = 0.94;
        if (!m_lastCaptureView) {
            m_lastCaptureView = new kit::ContainerView(v->frame());
            m_lastCaptureView->setDrawHandler(lifetime().guard([this](QPainter& p, const QRectF& r) {
                QRectF target = r;
                const double s = m_captureScale;
                // Shrinks around the centre: 300 points wide at 0.94 gives 282, with 9 left free
                // on each side. The scale is read at each paint, so changing m_captureScale takes
                // effect with the next update().
                target = QRectF(r.center().x() - r.width() * s / 2, r.center().y() - r.height() * s / 2,
                                r.width() * s, r.height() * s);
                p.drawImage(target, m_lastCapture);
            }));
        }
        m_lastCaptureView->setFrame(v->frame());
        if (m_shadowView) {
            m_shadowView->setFrame(QRectF(QPointF(0, 0), v->frame().size()));
            m_shadowView->setAlpha(0.2);
            m_lastCaptureView->addSubview(m_shadowView);
        }
        host->setBackgroundColor(Qt::gray);
        host->insertSubviewBelow(m_lastCaptureView, v);
        m_lastCaptureView->update();
        break;
    }
    case kit::GestureState::Changed: {
        // The translation counts from the start of the drag, so the step is its difference from
        // the last point. A step that would bring the view's left edge to 0 or beyond is not
        // applied.
        const double move = d - m_lastPt.x();
        if (v->frame().x() + move > 0) {
            v->setFrame(v->frame().translated(move, 0));
            const double f = getPercent(v, move);
            // The shadow fades and the snapshot grows as the view moves right: at f = 0.5 the
            // alpha is 0.1 and the scale 0.95.
            if (m_shadowView) m_shadowView->setAlpha((1 - f) * 0.2);
            m_captureScale = f * 0.02 + 0.94;
            if (m_lastCaptureView) m_lastCaptureView->update();
        }
        m_lastPt = pan.translationInView(topViewController() ? topViewController()->view() : v);
        break;
    }
    case kit::GestureState::Ended: {
        // Otherwise the next drag's first step would be measured from where this one ended.
        m_lastPt = QPointF();
        // At a width of 300 the limit is 20 points: a view left at 21 goes on to pop, one left at
        // 20 slides back.
        const bool pop = v->frame().x() > v->frame().width() / 15;
        kit::View::animate(0.3, 0, kit::AnimationCurve::Linear, lifetime().guard([this, pop] {
            if (!isViewLoaded()) return;
            kit::View* view = this->view();
            if (pop) view->setFrame(QRectF(QPointF(view->frame().width(), view->frame().y()), view->frame().size()));
            else view->setFrame(QRectF(QPointF(0, view->frame().y()), view->frame().size()));
            if (m_shadowView) m_shadowView->setAlpha(pop ? 0 : 0.3);
            m_captureScale = pop ? 1.0 : 0.94;
        }), lifetime().guard([this, pop](bool) {
            if (!isViewLoaded()) return;
            kit::View* view = this->view();
            // The same view shows the next screen after the pop, so it has to return from the
            // right edge.
            view->setFrame(QRectF(QPointF(0, view->frame().y()), view->frame().size()));
            // Taken out before the capture view is deleted, so that it survives for the next drag.
            if (m_shadowView) m_shadowView->removeFromSuperview();
            if (m_lastCaptureView) {
                m_lastCaptureView->removeFromSuperview();
                delete m_lastCaptureView.data();
            }
            // Not animated, since the slide has already been shown. This also removes the snapshot
            // just used and ends the popped screen's visit.
            if (pop) popViewController(false);
        }));
        break;
    }
    default:
        break;
    }
}

} // namespace app
