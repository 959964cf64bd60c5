/*
 * Scrolls by moving one inner view, m_content, which holds the subviews added from outside. Wheel,
 * drag, zoom and programmatic moves all end in applyOffset(), directly or through animateTo(); it
 * shifts the content, places the refresh control, flashes the indicators and tells the delegate. A
 * drag runs through beginDrag(), dragTo() and simulateDragEnd(), which works out a resting offset
 * and coasts there. At most one animation timer is kept at a time. Delegate calls may delete the
 * view, which is why several methods hold a QPointer to it.
 */
#include "ScrollView.h"

#include "RefreshControl.h"
#include "ScrollDragTracker.h"
#include "kit/foundation/Clock.h"

#include <QPointer>
#include <QWheelEvent>
#include <cmath>

namespace kit {

namespace {
constexpr double kFrame = 1.0 / 60;
constexpr double kIndicatorHold = 0.5;

// Fast at first, slow at the end: half of the time covers 0.875 of the way.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
} // namespace

ScrollView::ScrollView(QWidget* parent) : ScrollView(QRectF(), parent) {}

ScrollView::ScrollView(const QRectF& frame, QWidget* parent)
    : View(frame, parent), m_content(new View), m_vIndicator(new View), m_hIndicator(new View) {
    setClipsToBounds(true);
    ScrollDragTracker::install();
    // The base class is named because this class's own addSubview() would add m_content to itself.
    View::addSubview(m_content);
    for (View* ind : {m_vIndicator, m_hIndicator}) {
        ind->setBackgroundColor(QColor(0, 0, 0, 90));
        ind->setCornerRadius(1.5);
        ind->setUserInteractionEnabled(false);
        View::addSubview(ind);
        ind->hide();
    }
    updateContentGeometry();
}

ScrollView::~ScrollView() {
    stopAnimation();
    if (m_indicatorHide) Scheduler::instance().cancel(m_indicatorHide);
}

void ScrollView::addSubview(QWidget* view) {
    m_content->addSubview(view);
    m_vIndicator->raise();
    m_hIndicator->raise();
}

// Positions count among the content's subviews; the indicators and the refresh control are
// children of the scroll view itself and take no part.
void ScrollView::insertSubview(QWidget* view, int index) { m_content->insertSubview(view, index); }
void ScrollView::insertSubviewBelow(QWidget* view, QWidget* sibling) { m_content->insertSubviewBelow(view, sibling); }
void ScrollView::insertSubviewAbove(QWidget* view, QWidget* sibling) { m_content->insertSubviewAbove(view, sibling); }
void ScrollView::bringSubviewToFront(QWidget* view) { m_content->bringSubviewToFront(view); }
QList<QWidget*> ScrollView::subviews() const { return m_content->subviews(); }

// The origin is the scroll offset, so this is the visible part in content coordinates.
QRectF ScrollView::bounds() const { return QRectF(m_offset, frame().size()); }

void ScrollView::setContentSize(const QSizeF& size) {
    m_contentSize = size;
    updateContentGeometry();
}

// Changes the limits but not the offset; a caller that wants the content inside the new limits has
// to move it, as RefreshControl does.
void ScrollView::setContentInset(const EdgeInsets& inset) {
    m_inset = inset;
    layoutRefreshControl();
}

QPointF ScrollView::minimumContentOffset() const { return QPointF(-m_inset.left, -m_inset.top); }

// Content 1000 high in a view of 500 with a bottom inset of 20 ends at 520. The result is never
// below the minimum, so short content rests at the top and std::clamp gets the ordered range it
// requires.
QPointF ScrollView::maximumContentOffset() const {
    const QSizeF view = frame().size();
    const double maxX = std::max(-m_inset.left, m_contentSize.width() + m_inset.right - view.width());
    const double maxY = std::max(-m_inset.top, m_contentSize.height() + m_inset.bottom - view.height());
    return QPointF(maxX, maxY);
}

QPointF ScrollView::clampOffset(const QPointF& o) const {
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    return QPointF(std::clamp(o.x(), lo.x(), hi.x()), std::clamp(o.y(), lo.y(), hi.y()));
}

// The content view is deliberately larger than the content size. Qt clips children to their
// parent, so the spare room keeps subviews placed past the end visible: a 320 wide view with 320
// wide content gets 640.
void ScrollView::updateContentGeometry() {
    const QSizeF view = frame().size();
    const double w = std::max(m_contentSize.width(), view.width()) + std::max(0.0, m_offset.x());
    const double h = std::max(m_contentSize.height(), view.height()) + std::max(0.0, m_offset.y());
    m_content->setFrame(QRectF(-m_offset.x(), -m_offset.y(), w + view.width(), h + view.height()));
    layoutRefreshControl();
}

// Follows the gap above the content: pulled down 20 points the control is at 20 - 60 = -40, and
// from 60 on it stays at 0. Without a gap it is hidden, unless it is refreshing.
void ScrollView::layoutRefreshControl() {
    if (!m_refresh) return;
    const double h = RefreshControl::kHeight;
    const double topOfContent = -m_offset.y();
    m_refresh->setFrame(QRectF(0, std::min(0.0, topOfContent - h), frame().width(), h));
    m_refresh->setHidden(topOfContent <= 0 && !m_refresh->isRefreshing());
}

// Does not clamp, since a drag past an edge and the refresh strip need offsets outside the
// content. The layout is finished before anyone is told, and an unchanged offset is not reported.
void ScrollView::applyOffset(const QPointF& offset, bool notify) {
    if (offset == m_offset) return;
    m_offset = offset;
    updateContentGeometry();
    flashIndicators();
    QPointer<ScrollView> self(this);
    contentOffsetDidChange();
    if (self && notify && m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    if (!animated) {
        stopAnimation();
        applyOffset(offset);
        return;
    }
    animateTo(offset, false);
}

// Moves no further than needed. Left and top are tested last, so a rectangle larger than the view
// shows its start: for 300 to 900 in a view 400 high at 0, the bottom asks for 500 and the top
// brings it back to 300.
void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
    const QSizeF view = frame().size();
    QPointF o = m_offset;
    if (rect.right() > o.x() + view.width()) o.setX(rect.right() - view.width());
    if (rect.left() < o.x()) o.setX(rect.left());
    if (rect.bottom() > o.y() + view.height()) o.setY(rect.bottom() - view.height());
    if (rect.top() < o.y()) o.setY(rect.top());
    o = clampOffset(o);
    if (o != m_offset) setContentOffset(o, animated);
}

// Leaves the content where it is; the delegate gets no end event for an animation cut short.
void ScrollView::stopAnimation() {
    if (m_animTimer) {
        m_animTimer->invalidate();
        m_animTimer.reset();
    }
}

void ScrollView::animateTo(const QPointF& target, bool decelerating) {
    stopAnimation();
    const QPointF start = m_offset;
    const double begin = Scheduler::instance().now();
    QPointer<ScrollView> self(this);
    m_decelerating = decelerating;
    if (start == target) {
        // Nothing to move: the end events still come, on the next turn.
        m_animTimer = Timer::scheduled(0, false, [self, decelerating](Timer&) {
            if (!self) return;
            self->m_animTimer.reset();
            self->m_decelerating = false;
            if (!self->m_delegate) return;
            if (decelerating) self->m_delegate->scrollViewDidEndDecelerating(self);
            else self->m_delegate->scrollViewDidEndScrollingAnimation(self);
        });
        return;
    }
    m_animTimer = Timer::scheduled(kFrame, true, [self, start, target, begin, decelerating](Timer& t) {
        if (!self) {
            t.invalidate();
            return;
        }
        // Taken from the clock and not from a count of ticks, so late ticks make the movement
        // coarser but not longer.
        const double progress = std::min(1.0, (Scheduler::instance().now() - begin) / kAnimationDuration);
        const double k = easeOut(progress);
        const QPointF at = progress >= 1.0 ? target : start + (target - start) * k;
        auto keep = self->m_animTimer;   // the timer outlives this call
        self->applyOffset(at);
        if (!self || progress < 1.0) return;
        t.invalidate();
        // Cleared before the end event, so an animation the delegate starts from there is kept.
        self->m_animTimer.reset();
        self->m_decelerating = false;
        if (!self->m_delegate) return;
        if (decelerating) self->m_delegate->scrollViewDidEndDecelerating(self);
        else self->m_delegate->scrollViewDidEndScrollingAnimation(self);
    });
}

void ScrollView::flashIndicators() {
    const QSizeF view = frame().size();
    bool any = false;
    if (m_showsV && m_contentSize.height() > view.height() && view.height() > 0) {
        // The bar is as long as the visible share of the content, but at least 20: a view of 500
        // over 2000 gives 125. It then travels from 2 to 373, which leaves 2 points free at either
        // end.
        const double h = std::max(20.0, view.height() * view.height() / m_contentSize.height());
        const double range = m_contentSize.height() - view.height();
        const double y = std::clamp(m_offset.y() / range, 0.0, 1.0) * (view.height() - h - 4) + 2;
        m_vIndicator->setFrame(QRectF(view.width() - 5, y, 3, h));
        m_vIndicator->show();
        m_vIndicator->raise();
        any = true;
    }
    if (m_showsH && m_contentSize.width() > view.width() && view.width() > 0) {
        const double w = std::max(20.0, view.width() * view.width() / m_contentSize.width());
        const double range = m_contentSize.width() - view.width();
        const double x = std::clamp(m_offset.x() / range, 0.0, 1.0) * (view.width() - w - 4) + 2;
        m_hIndicator->setFrame(QRectF(x, view.height() - 5, w, 3));
        m_hIndicator->show();
        m_hIndicator->raise();
        any = true;
    }
    if (!any) return;
    // Each change of offset starts the hold time anew.
    if (m_indicatorHide) Scheduler::instance().cancel(m_indicatorHide);
    QPointer<ScrollView> self(this);
    m_indicatorHide = kit::after(kIndicatorHold, [self] {
        if (!self) return;
        self->m_indicatorHide = 0;
        // Still moving: the indicators stay, and the next offset change or the end of the drag
        // sets a new hide call.
        if (self->m_dragging || self->m_animTimer) return;
        self->m_vIndicator->hide();
        self->m_hIndicator->hide();
    });
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    updateContentGeometry();
}

// With Ctrl held and a view to zoom, the wheel zooms; otherwise it pages or scrolls. An event that
// moves nothing is ignored, so Qt offers it to the parent and an outer scroll view can go on.
void ScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_delegate && m_delegate->viewForZoomingInScrollView(this)) {
            // One notch of 120 gives a factor of about 1.2, and a notch back undoes it.
            const double factor = std::pow(1.0015, event->angleDelta().y());
            simulatePinch(factor, event->position());
            event->accept();
            return;
        }
    }
    if (!m_scrollEnabled) {
        event->ignore();
        return;
    }
    if (m_paging) {
        // A notch turns one page, along the axis the view pages.
        const int d = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        const bool horizontal = canScroll(Qt::Horizontal) && !canScroll(Qt::Vertical);
        const QSizeF page = frame().size();
        if (d == 0 || page.isEmpty()) {
            event->ignore();
            return;
        }
        // A notch during a page turn counts from the page it is heading for, so two quick ones go
        // two pages. The position is then rounded to a whole page: 500 with 320 wide pages becomes
        // 640.
        QPointF at = m_animTimer ? m_wheelTarget : m_offset;
        at = QPointF(std::round(at.x() / page.width()) * page.width(), std::round(at.y() / page.height()) * page.height());
        const QPointF step = horizontal ? QPointF(page.width(), 0) : QPointF(0, page.height());
        const QPointF target = clampOffset(d < 0 ? at + step : at - step);
        if (target == at) {
            event->ignore();
            return;
        }
        m_wheelTarget = target;
        animateTo(target, false);
        event->accept();
        return;
    }
    QPoint delta = event->pixelDelta();
    if (delta.isNull()) delta = event->angleDelta() / 8 * 40 / 15;   // 40 points per notch
    const QPointF before = m_offset;
    stopAnimation();
    applyOffset(clampOffset(m_offset - QPointF(delta)));
    if (m_offset == before) event->ignore();
    else event->accept();
}

// Without paging this is just the target within the limits. With it, a flick turns one page from
// where the finger let go, however fast it was, and a slow release goes to the page nearest the
// target.
QPointF ScrollView::restingOffset(const QPointF& target, const QPointF& velocity) const {
    QPointF o = clampOffset(target);
    if (!m_paging) return o;
    const QSizeF page = frame().size();
    auto snap = [](double value, double size, double v, double start) {
        if (size <= 0) return value;
        // Let go at 400 with pages of 320 the index is 1.25: a speed of -200 leads to page 2 at
        // 640, a speed of 200 to page 1 at 320, and a release at rest also rounds to page 1.
        double index = start / size;
        if (v < -1) index = std::floor(index) + 1;       // finger to the left/up: next page
        else if (v > 1) index = std::ceil(index) - 1;    // finger to the right/down: previous
        else index = std::round(value / size);
        return index * size;
    };
    o.setX(snap(o.x(), page.width(), velocity.x(), m_offset.x()));
    o.setY(snap(o.y(), page.height(), velocity.y(), m_offset.y()));
    // Paging moves one page at most from where the drag left off.
    return clampOffset(o);
}

// Stops any animation where it is and makes that offset the base for dragTo(). False means
// scrolling is off, or that the delegate deleted the view or ended the drag during its call.
bool ScrollView::beginDrag() {
    if (!m_scrollEnabled) return false;
    stopAnimation();
    m_decelerating = false;
    m_tracking = true;
    m_dragging = true;
    m_dragStart = m_offset;
    QPointer<ScrollView> self(this);
    if (m_delegate) m_delegate->scrollViewWillBeginDragging(this);
    return self && m_dragging;
}

void ScrollView::dragTo(const QPointF& fingerMove) {
    if (!m_dragging) return;
    const bool vertical = m_alwaysBounceVertical || m_contentSize.height() > frame().height();
    const bool horizontal = m_contentSize.width() > frame().width();
    QPointF want = m_dragStart - fingerMove;
    // A finger 60 points down from an offset and limit of 0 wants -60 and gets -30, or 0 with
    // bouncing off.
    const QPointF clamped = clampOffset(want);
    // An axis whose content fits is held at its limit, so a slanted drag does not bounce sideways.
    if (!horizontal) want.setX(clamped.x());
    if (!vertical) want.setY(clamped.y());
    // Past an edge the content follows the finger at half speed.
    want = m_bounces ? clamped + (want - clamped) / 2 : clamped;
    applyOffset(want);
}

// Half a point of excess does not count, so rounding in the sizes does not make fitting content
// scrollable.
bool ScrollView::canScroll(Qt::Orientation orientation) const {
    if (!m_scrollEnabled) return false;
    if (orientation == Qt::Vertical) return m_alwaysBounceVertical || m_contentSize.height() > frame().height() + 0.5;
    return m_contentSize.width() > frame().width() + 0.5;
}

// Replays a drag in five equal steps, 100 points arriving as 20, 40, 60, 80 and 100, and stops if
// a callback deletes the view.
void ScrollView::simulateDragBegin(const QPointF& fingerMove) {
    QPointer<ScrollView> self(this);
    if (!beginDrag()) return;
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps && self; ++i) dragTo(fingerMove * (double(i) / kSteps));
}

void ScrollView::simulateDragEnd(const QPointF& velocity) {
    if (!m_dragging) return;
    QPointer<ScrollView> self(this);
    m_tracking = false;
    const double pull = -(m_offset.y() + m_inset.top);
    // Comes before the resting offset is worked out: starting a refresh raises the top inset, so
    // content pulled to -70 with no other inset settles at -60 and leaves the spinner in view.
    if (m_refresh) m_refresh->dragEnded(pull);
    if (!self) return;
    // The offset runs against the finger: a speed of -400 coasts 130 points further on.
    const QPointF coast = -velocity * 0.325;
    const QPointF target = restingOffset(m_offset + coast, velocity);
    // Also true when nothing coasts but the content has to spring back from past an edge.
    const bool willDecelerate = target != m_offset;
    if (m_delegate) m_delegate->scrollViewDidEndDragging(this, willDecelerate);
    if (!self) return;
    // Cleared only after the delegate's call, but before the indicators' hide call can run, which
    // would otherwise leave them showing.
    m_dragging = false;
    if (willDecelerate) animateTo(target, true);
    else flashIndicators();
}

void ScrollView::simulateDrag(const QPointF& fingerMove, const QPointF& velocity) {
    QPointer<ScrollView> self(this);
    simulateDragBegin(fingerMove);
    if (self) simulateDragEnd(velocity);
}

// Zooms around the middle of the view, at once even when animated is asked for.
void ScrollView::setZoomScale(double scale, bool animated) {
    Q_UNUSED(animated)
    const QSizeF view = frame().size();
    applyZoom(std::clamp(scale, m_minZoom, m_maxZoom), QPointF(view.width() / 2, view.height() / 2));
}

void ScrollView::applyZoom(double scale, const QPointF& anchor) {
    QWidget* target = m_delegate ? m_delegate->viewForZoomingInScrollView(this) : nullptr;
    if (!target) return;
    // The size at scale 1, read again whenever the zoom is 1 so that a resized target is noticed.
    // New sizes are computed from it and not from the last size, so rounding does not add up over
    // many steps.
    if (m_zoomBaseSize.isEmpty() || m_zoom == 1.0) {
        auto* v = qobject_cast<View*>(target);
        m_zoomBaseSize = v ? v->frame().size() / m_zoom : QSizeF(target->size()) / m_zoom;
    }
    const double old = m_zoom;
    if (scale == old) return;
    // Keep the content point under the anchor where it is.
    const QPointF contentPoint = (m_offset + anchor) / old;
    m_zoom = scale;
    const QSizeF size = m_zoomBaseSize * scale;
    if (auto* v = qobject_cast<View*>(target)) v->setFrame(QRectF(QPointF(0, 0), size));
    else target->setGeometry(QRect(QPoint(0, 0), size.toSize()));
    m_contentSize = size;
    // Needed in its own right, because applyOffset() returns early when the offset stays the same.
    updateContentGeometry();
    // Going from 1 to 2 at offset 0 with the anchor at 100, the point at 100 moves to 200, so an
    // offset of 100 keeps it under the anchor. Near an edge the limits win and the point shifts.
    applyOffset(clampOffset(contentPoint * scale - anchor));
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
}

void ScrollView::simulatePinch(double factor, const QPointF& center) {
    if (!m_delegate || !m_delegate->viewForZoomingInScrollView(this) || factor <= 0) return;
    const QSizeF view = frame().size();
    // A negative x stands for the middle of the view.
    const QPointF anchor = center.x() < 0 ? QPointF(view.width() / 2, view.height() / 2) : center;
    m_zooming = true;
    // With zoom bounce off the scale stops at the limits.
    applyZoom(std::clamp(m_zoom * factor, m_minZoom, m_maxZoom), anchor);
    m_zooming = false;
}

void ScrollView::setRefreshControl(RefreshControl* control) {
    if (m_refresh == control) return;
    if (m_refresh) {
        m_refresh->m_scrollView = nullptr;
        // Deleted on a later turn, so a control can be replaced from its own ValueChanged handler.
        m_refresh->deleteLater();
    }
    m_refresh = control;
    if (control) {
        control->m_scrollView = this;
        // Goes into the scroll view itself, beneath the content, because layoutRefreshControl()
        // places it in the view's coordinates.
        View::addSubview(control);
        control->lower();
        layoutRefreshControl();
    }
}

} // namespace kit
