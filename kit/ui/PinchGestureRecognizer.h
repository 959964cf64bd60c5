#pragma once
// A two-finger pinch. A touch-pad zoom gesture drives it on the desktop;
// tests drive it with simulate().

#include "GestureRecognizer.h"

namespace kit {

class PinchGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit PinchGestureRecognizer(Action action = {}, QObject* parent = nullptr);

    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    double velocity() const { return m_velocity; }

    bool simulate(GestureState state, double scale, const QPointF& location = {});

protected:
    bool otherEvent(QEvent* event) override;

private:
    bool m_active = false;
    double m_scale = 1.0;
    double m_velocity = 0;
};

} // namespace kit
