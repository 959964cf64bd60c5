#pragma once
// Gesture recognisers: attached to a view, they watch the touches (mouse
// events) that reach it and call their action as the gesture goes through
// its states. Tests drive them with the simulate functions of each kind.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMouseEvent;

namespace kit {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const QPointF& location) { return true; }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {}, QObject* parent = nullptr);
    ~GestureRecognizer() override;

    // Attaches to `view` (one view at a time); the view owns the recogniser.
    void attachTo(QWidget* view);
    void detach();
    QWidget* view() const { return m_view; }

    void setAction(Action action) { m_action = std::move(action); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    GestureState state() const { return m_state; }

    GestureRecognizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { m_delegate = delegate; }
    // A plain test in place of a delegate: touches where it answers false
    // are not seen.
    void setShouldReceiveTouch(std::function<bool(const QPointF&)> test) { m_receive = std::move(test); }

    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }

    // Location of the gesture in `view`'s coordinates (nullptr: the
    // recogniser's own view).
    QPointF locationInView(const QWidget* view = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Mouse handling of each kind; answer true to eat the event.
    virtual bool mousePressed(const QPointF& pos) { return false; }
    virtual bool mouseMoved(const QPointF& pos) { return false; }
    virtual bool mouseReleased(const QPointF& pos) { return false; }
    virtual bool otherEvent(QEvent* event) { return false; }

    bool shouldReceive(const QPointF& pos);
    bool shouldBegin();
    // Moves to `state` and calls the action for the states that report.
    void transition(GestureState state);
    void setLocation(const QPointF& pos) { m_location = pos; }

private:
    QPointer<QWidget> m_view;
    Action m_action;
    bool m_enabled = true;
    GestureState m_state = GestureState::Possible;
    GestureRecognizerDelegate* m_delegate = nullptr;
    std::function<bool(const QPointF&)> m_receive;
    bool m_cancelsTouches = true;
    QPointF m_location;
};

} // namespace kit
