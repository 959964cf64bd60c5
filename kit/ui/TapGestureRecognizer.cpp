/*
 * Recognises a tap from three mouse callbacks: the press decides whether to track and stores the
 * start point, a move can only cancel tracking, and the release ends the gesture. The tracking
 * flag carries that decision, so a release without an accepted press does nothing.
 */
#include "TapGestureRecognizer.h"

#include <QLineF>

namespace kit {

namespace {
constexpr double kSlop = 10.0;   // points a finger may move and still tap
}

TapGestureRecognizer::TapGestureRecognizer(Action action, QObject* parent)
    : GestureRecognizer(std::move(action), parent) {}

bool TapGestureRecognizer::simulateTap(const QPointF& location) {
    if (!shouldReceive(location) || !shouldBegin()) return false;
    setLocation(location);
    transition(GestureState::Ended);
    return true;
}

bool TapGestureRecognizer::mousePressed(const QPointF& pos) {
    m_tracking = shouldReceive(pos);
    m_start = pos;
    if (m_tracking) setLocation(pos);
    return false;
}

bool TapGestureRecognizer::mouseMoved(const QPointF& pos) {
    // Distance is measured from the press point, and a pointer that strayed past the slop stays
    // disqualified even if it comes back.
    if (m_tracking && QLineF(m_start, pos).length() > kSlop) m_tracking = false;
    return false;
}

bool TapGestureRecognizer::mouseReleased(const QPointF& pos) {
    if (!m_tracking) return false;
    m_tracking = false;
    if (QLineF(m_start, pos).length() > kSlop || !shouldBegin()) return false;
    setLocation(pos);
    transition(GestureState::Ended);
    return cancelsTouchesInView();
}

} // namespace kit
