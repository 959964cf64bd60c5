#pragma once
// The base of views that act on touches: enabled / selected / highlighted
// state and target-action callbacks per event. A mouse press highlights, a
// release inside sends "touch up inside".

#include "View.h"

#include <QHash>
#include <QList>
#include <functional>

namespace kit {

enum class ControlEvent {
    TouchDown,
    TouchUpInside,
    TouchUpOutside,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Control : public View {
    Q_OBJECT
public:
    using Action = std::function<void(Control*)>;

    explicit Control(QWidget* parent = nullptr);
    explicit Control(const QRectF& frame, QWidget* parent = nullptr);

    // Adds an action; returns an id for removeAction.
    int addAction(ControlEvent event, Action action);
    // Convenience for the common case without the sender.
    int addAction(ControlEvent event, std::function<void()> action);
    void removeAction(int id);
    void removeAllActions(ControlEvent event);
    int actionCount(ControlEvent event) const;
    // Runs the actions of an event in the order they were added.
    virtual void sendActions(ControlEvent event = ControlEvent::TouchUpInside);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // The state that decides the look: disabled, then highlighted, then
    // selected, else normal.
    ControlState state() const;

    // Simulates a finger: press, then release inside (tests and key use).
    void tap();
    // The press turned into a scroll: no touch-up follows.
    Q_INVOKABLE void cancelTouch();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual void stateChanged() { update(); }

private:
    struct Entry {
        int id;
        ControlEvent event;
        Action action;
    };
    QList<Entry> m_actions;
    int m_nextId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
};

} // namespace kit
