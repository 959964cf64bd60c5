/*
 * Filters the events of one attached view and hands left-button presses, moves and releases to the
 * virtual mouse handlers, whose answer decides whether the view still gets the event. A state
 * change goes through transition(), which stores the state before running the action, so the
 * action can read it from the recogniser it is passed.
 */
#include "GestureRecognizer.h"

#include <QEvent>
#include <QMouseEvent>

namespace kit {

GestureRecognizer::GestureRecognizer(Action action, QObject* parent)
    : QObject(parent), m_action(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() {
    if (m_view) m_view->removeEventFilter(this);
}

void GestureRecognizer::attachTo(QWidget* view) {
    detach();
    m_view = view;
    if (!view) return;
    // The view now deletes the recogniser with itself; detach() stops the filtering but leaves
    // this parent in place.
    setParent(view);
    view->installEventFilter(this);
}

void GestureRecognizer::detach() {
    if (m_view) m_view->removeEventFilter(this);
    m_view = nullptr;
}

void GestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Only a gesture already reported as begun is reported as cancelled; the action then finds
    // isEnabled() false.
    if (!enabled && (m_state == GestureState::Began || m_state == GestureState::Changed))
        transition(GestureState::Cancelled);
    if (!enabled) m_state = GestureState::Possible;
}

QPointF GestureRecognizer::locationInView(const QWidget* view) const {
    if (!view || !m_view || view == m_view) return m_location;
    // mapFrom() gets a whole point, so the rounding is added back: x 10.6 maps as 11, then -0.4 is
    // added.
    return QPointF(view->mapFrom(m_view.data(), m_location.toPoint())) +
           (m_location - QPointF(m_location.toPoint()));
}

bool GestureRecognizer::shouldReceive(const QPointF& pos) {
    if (!m_enabled) return false;
    if (m_receive && !m_receive(pos)) return false;
    if (m_delegate && !m_delegate->gestureRecognizerShouldReceiveTouch(*this, pos)) return false;
    return true;
}

bool GestureRecognizer::shouldBegin() {
    if (!m_enabled) return false;
    return !m_delegate || m_delegate->gestureRecognizerShouldBegin(*this);
}

void GestureRecognizer::transition(GestureState state) {
    m_state = state;
    switch (state) {
    case GestureState::Began:
    case GestureState::Changed:
    case GestureState::Ended:
    case GestureState::Cancelled:
        if (m_action) {
            // The action may drop the recogniser's view (and so the recogniser).
            QPointer<GestureRecognizer> self(this);
            // Runs a copy, since the action may replace m_action or delete its owner while it
            // runs.
            Action action = m_action;
            action(*this);
            if (!self) return;
        }
        break;
    default:
        break;
    }
    // Final states last only while the action runs; afterwards the recogniser is ready for the
    // next gesture.
    if (state == GestureState::Ended || state == GestureState::Cancelled || state == GestureState::Failed)
        m_state = GestureState::Possible;
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view || !m_enabled) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        return mousePressed(me->position());
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A move has no button of its own, so the held buttons are tested.
        if (!(me->buttons() & Qt::LeftButton)) return false;
        return mouseMoved(me->position());
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        return mouseReleased(me->position());
    }
    default:
        return otherEvent(event);
    }
}

} // namespace kit
