/*
 * Watches the left button across the application and turns a press that moves far enough into a
 * drag of a ScrollView. The press is only remembered; the first move past the slop picks the view
 * and calls beginDrag(), further moves feed dragTo(), and the release calls endDrag() with the
 * measured speed. Events are swallowed only once a view has been picked, so plain clicks reach
 * their widgets.
 */
#include "ScrollDragTracker.h"

#include "ScrollView.h"

#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <cmath>

namespace kit {

void ScrollDragTracker::install() {
    static ScrollDragTracker* tracker = nullptr;
    // Without an application object nothing is remembered, so the next ScrollView made tries
    // again.
    if (tracker || !QCoreApplication::instance()) return;
    tracker = new ScrollDragTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

void ScrollDragTracker::reset() {
    m_pressed = nullptr;
    m_scroll = nullptr;
    m_gaveUp = false;
    m_samples.clear();
}

bool ScrollDragTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPointF at = me->globalPosition();

    if (type == QEvent::MouseButtonPress) {
        if (me->button() != Qt::LeftButton) return false;
        // A press travels up to parents when ignored: keep the first (deepest).
        if (m_pressed && m_pressTime == me->timestamp() && m_pressAt == at) return false;
        reset();
        m_pressed = widget;
        m_pressAt = at;
        m_pressTime = me->timestamp();
        return false;
    }

    if (type == QEvent::MouseMove) {
        if (!(me->buttons() & Qt::LeftButton) || !m_pressed || m_gaveUp) return false;
        const QPointF move = at - m_pressAt;
        if (!m_scroll) {
            // A move of (5, 7) is still a click, (3, 9) starts a vertical drag, and equal
            // distances count as vertical.
            if (std::abs(move.x()) < kSlop && std::abs(move.y()) < kSlop) return false;
            const Qt::Orientation axis = std::abs(move.y()) >= std::abs(move.x()) ? Qt::Vertical : Qt::Horizontal;
            ScrollView* found = nullptr;
            for (QWidget* w = m_pressed; w; w = w->parentWidget()) {
                if (auto* s = qobject_cast<ScrollView*>(w); s && s->canScroll(axis)) {
                    found = s;
                    break;
                }
                if (w->isWindow()) break;
            }
            if (!found) {
                // The choice holds until the next press, even if the pointer later turns to the
                // other axis.
                m_gaveUp = true;
                return false;
            }
            // The touch goes to the scroll view: what was pressed lets go.
            QWidget* grabber = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : m_pressed.data();
            for (QWidget* w = grabber; w && w != found; w = w->parentWidget()) {
                if (w->metaObject()->indexOfMethod("cancelTouch()") >= 0)
                    QMetaObject::invokeMethod(w, "cancelTouch", Qt::DirectConnection);
            }
            m_scroll = found;
            // The pressed widget has already lost its touch here, so this move is swallowed even
            // when the drag is refused.
            if (!found->beginDrag()) {
                m_gaveUp = true;
                m_scroll = nullptr;
                return true;
            }
        }
        if (m_samples.isEmpty() || m_samples.last().time != me->timestamp()) m_samples.append({me->timestamp(), at});
        while (m_samples.size() > 8) m_samples.removeFirst();
        // The whole distance since the press, not the step since the last event.
        if (m_scroll) m_scroll->dragTo(move);
        return true;
    }

    // Release.
    if (me->button() != Qt::LeftButton) return false;
    if (!m_scroll) {
        reset();
        return false;
    }
    // The speed over the last tenth of a second.
    QPointF velocity;
    if (!m_samples.isEmpty()) {
        const Sample last = m_samples.last();
        // The start is the oldest sample within 100 ms of the last one. With samples at 0, 60 and
        // 120 ms and a release at 130 ms it is the one at 60; 35 points since then give 35 / 0.07
        // = 500 points a second.
        Sample first = last;
        for (const Sample& s : m_samples)
            if (last.time - s.time <= 100) {
                first = s;
                break;
            }
        const double dt = (me->timestamp() - first.time) / 1000.0;
        // A pointer that rested for more than 100 ms before the release leaves the speed at zero.
        if (dt > 0 && me->timestamp() - last.time <= 100) velocity = (at - first.at) / dt;
    }
    QPointer<ScrollView> scroll = m_scroll;
    // Cleared first, so whatever endDrag() sets off finds the tracker idle.
    reset();
    if (scroll) scroll->endDrag(velocity);
    return true;
}

} // namespace kit
