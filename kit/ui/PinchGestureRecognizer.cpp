/*
 * Tracks a pinch as a running scale. Native zoom events are fed through simulate(), so they and
 * direct calls share the same begin checks and state changes.
 */
#include "PinchGestureRecognizer.h"

#include <QNativeGestureEvent>

namespace kit {

PinchGestureRecognizer::PinchGestureRecognizer(Action action, QObject* parent)
    : GestureRecognizer(std::move(action), parent) {}

bool PinchGestureRecognizer::simulate(GestureState state, double scale, const QPointF& location) {
    if (state == GestureState::Began) {
        if (!shouldReceive(location) || !shouldBegin()) return false;
        m_active = true;
    } else if (!m_active) {
        return false;
    }
    // The difference from the previous scale, not a rate over time: going from 1.2 to 1.5 gives
    // 0.3.
    m_velocity = scale - m_scale;
    m_scale = scale;
    setLocation(location);
    if (state == GestureState::Ended || state == GestureState::Cancelled || state == GestureState::Failed)
        m_active = false;
    transition(state);
    return true;
}

bool PinchGestureRecognizer::otherEvent(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    auto* ge = static_cast<QNativeGestureEvent*>(event);
    switch (ge->gestureType()) {
    case Qt::BeginNativeGesture:
        // Nothing begins yet; the first zoom event starts the pinch.
        return false;
    case Qt::ZoomNativeGesture:
        if (!m_active) {
            m_scale = 1.0;
            // If the start is refused, m_active stays false and the next zoom event tries again.
            if (!simulate(GestureState::Began, 1.0 + ge->value(), ge->position())) return false;
        } else {
            // Each event carries a relative step, so steps multiply: 1.1 followed by a value of
            // 0.1 gives 1.21.
            simulate(GestureState::Changed, m_scale * (1.0 + ge->value()), ge->position());
        }
        return true;
    case Qt::EndNativeGesture:
        if (m_active) simulate(GestureState::Ended, m_scale, ge->position());
        return m_active;
    default:
        return false;
    }
}

} // namespace kit
