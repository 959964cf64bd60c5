/*
 * Turns press, move and release into a drag that begins after a minimum distance. A press resets
 * the state, moves update translation and velocity, and a release ends the drag if it had begun.
 * simulate() takes the same begin checks but skips the distance and leaves the velocity alone.
 */
#include "PanGestureRecognizer.h"

#include "kit/foundation/Clock.h"

#include <QLineF>

namespace kit {

namespace {
constexpr double kStartDistance = 10.0;
}

PanGestureRecognizer::PanGestureRecognizer(Action action, QObject* parent)
    : GestureRecognizer(std::move(action), parent) {}

// Origin plus translation is the finger's position, so it stays fixed while the origin shifts.
// Pressed at 100 and now at 130, a reset to 0 puts the origin at 130, and a move to 135 then
// reports 5.
void PanGestureRecognizer::setTranslation(const QPointF& translation, const QWidget*) {
    // The next move is measured from here.
    m_origin = m_origin + m_translation - translation;
    m_translation = translation;
}

bool PanGestureRecognizer::simulate(GestureState state, const QPointF& translation, const QPointF& location) {
    if (state == GestureState::Began) {
        if (!shouldReceive(location) || !shouldBegin()) return false;
        m_active = true;
    } else if (!m_active) {
        return false;
    }
    m_translation = translation;
    setLocation(location);
    if (state == GestureState::Ended || state == GestureState::Cancelled || state == GestureState::Failed)
        m_active = false;
    transition(state);
    return true;
}

bool PanGestureRecognizer::mousePressed(const QPointF& pos) {
    m_tracking = shouldReceive(pos);
    m_active = false;
    m_start = pos;
    m_origin = pos;
    m_translation = QPointF();
    m_velocity = QPointF();
    m_lastTime = monotonicNow();
    return false;
}

bool PanGestureRecognizer::mouseMoved(const QPointF& pos) {
    if (!m_tracking) return false;
    const double now = monotonicNow();
    QPointF previous = m_translation;
    m_translation = pos - m_origin;
    // Two moves with the same time stamp keep the former velocity, which avoids a division by
    // zero.
    if (now > m_lastTime) m_velocity = (m_translation - previous) / (now - m_lastTime);
    m_lastTime = now;
    setLocation(pos);
    if (!m_active) {
        // Measured from the press point, which setTranslation() does not shift.
        if (QLineF(m_start, pos).length() < kStartDistance) return false;
        if (!shouldBegin()) {
            // A refused drag stays refused until the next press.
            m_tracking = false;
            return false;
        }
        m_active = true;
        transition(GestureState::Began);
        return cancelsTouchesInView();
    }
    transition(GestureState::Changed);
    return cancelsTouchesInView();
}

bool PanGestureRecognizer::mouseReleased(const QPointF& pos) {
    m_tracking = false;
    if (!m_active) return false;
    m_active = false;
    m_translation = pos - m_origin;
    setLocation(pos);
    transition(GestureState::Ended);
    return cancelsTouchesInView();
}

} // namespace kit
