/*
 * Turns mouse input into a control state and into actions, which are kept in one list and picked
 * by event. A press starts tracking, moves switch the highlight, and a release ends tracking and
 * sends the inside or outside event; tap() plays the same sequence without a mouse. Changes of the
 * state flags end in stateChanged(), which a subclass can override to redraw. An action may delete
 * the control, so code that goes on after sendActions() checks a QPointer first.
 */
#include "Control.h"

#include <QMouseEvent>
#include <QPointer>

namespace kit {

Control::Control(QWidget* parent) : Control(QRectF(), parent) {}

Control::Control(const QRectF& frame, QWidget* parent) : View(frame, parent) {}

int Control::addAction(ControlEvent event, Action action) {
    const int id = m_nextId++;
    m_actions.append({id, event, std::move(action)});
    return id;
}

int Control::addAction(ControlEvent event, std::function<void()> action) {
    return addAction(event, Action([action = std::move(action)](Control*) { action(); }));
}

void Control::removeAction(int id) {
    m_actions.removeIf([id](const Entry& e) { return e.id == id; });
}

void Control::removeAllActions(ControlEvent event) {
    m_actions.removeIf([event](const Entry& e) { return e.event == event; });
}

int Control::actionCount(ControlEvent event) const {
    int n = 0;
    for (const Entry& e : m_actions) n += e.event == event;
    return n;
}

void Control::sendActions(ControlEvent event) {
    // What a person's tap, choice or return key asks for waits while the
    // work the control started is under way.
    const bool userAction = event == ControlEvent::TouchUpInside || event == ControlEvent::ValueChanged ||
                            event == ControlEvent::EditingDidEndOnExit;
    if (userAction && isBusy()) return;
    // Copy first: an action may remove actions or delete this control.
    QList<Action> run;
    for (const Entry& e : m_actions)
        if (e.event == event) run << e.action;
    QPointer<Control> self(this);
    for (const Action& a : run) {
        if (!self) return;
        if (a) a(this);
    }
}

void Control::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Cleared directly, not through setHighlighted(), so stateChanged() runs once for both
    // changes.
    if (!enabled) m_highlighted = false;
    stateChanged();
}

void Control::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    stateChanged();
}

void Control::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    stateChanged();
}

// The order is the ranking: a selected control that is pressed reports Highlighted, and a disabled
// one reports Disabled whatever else is set.
ControlState Control::state() const {
    if (!m_enabled) return ControlState::Disabled;
    if (m_highlighted) return ControlState::Highlighted;
    if (m_selected) return ControlState::Selected;
    return ControlState::Normal;
}

void Control::tap() {
    if (!m_enabled || !isUserInteractionEnabled()) return;
    QPointer<Control> self(this);
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
    if (!self) return;
    setHighlighted(false);
    sendActions(ControlEvent::TouchUpInside);
}

void Control::cancelTouch() {
    // With tracking off, the release that follows is ignored and sends no touch-up.
    m_tracking = false;
    setHighlighted(false);
}

void Control::mousePressEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    setHighlighted(true);
    QPointer<Control> self(this);
    sendActions(ControlEvent::TouchDown);
    if (self) event->accept();
}

void Control::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking) {
        event->ignore();
        return;
    }
    // Qt keeps sending moves to the pressed widget outside its bounds, so the highlight goes off
    // there and comes back on return.
    setHighlighted(rect().contains(event->position().toPoint()));
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking) {
        event->ignore();
        return;
    }
    // Tracking and highlight are reset before the actions run, because the control may be gone
    // after them.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    setHighlighted(false);
    if (!m_enabled) return;
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

} // namespace kit
