#pragma once
// A drag: begins once the finger has moved a little, reports each move,
// ends on release. Translation is measured from where it began.

#include "GestureRecognizer.h"

namespace kit {

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit PanGestureRecognizer(Action action = {}, QObject* parent = nullptr);

    QPointF translationInView(const QWidget* view = nullptr) const { return m_translation; }
    void setTranslation(const QPointF& translation, const QWidget* view = nullptr);
    // Points a second over the last move.
    QPointF velocityInView(const QWidget* view = nullptr) const { return m_velocity; }

    // Drives the gesture through `state` with `translation` (tests). Began
    // is refused when the gesture may not begin; answers whether it went on.
    bool simulate(GestureState state, const QPointF& translation, const QPointF& location = {});

protected:
    bool mousePressed(const QPointF& pos) override;
    bool mouseMoved(const QPointF& pos) override;
    bool mouseReleased(const QPointF& pos) override;

private:
    bool m_tracking = false;
    bool m_active = false;
    QPointF m_start;
    QPointF m_origin;       // translation origin (moves with setTranslation)
    QPointF m_translation;
    QPointF m_velocity;
    double m_lastTime = 0;
};

} // namespace kit
