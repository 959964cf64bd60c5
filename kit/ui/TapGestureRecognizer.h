#pragma once
// A single tap: press and release close together.

#include "GestureRecognizer.h"

namespace kit {

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapGestureRecognizer(Action action = {}, QObject* parent = nullptr);

    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps; }

    // Recognises a tap at `location` (view coordinates), as a touch would.
    // Answers whether the tap was taken.
    bool simulateTap(const QPointF& location);

protected:
    bool mousePressed(const QPointF& pos) override;
    bool mouseMoved(const QPointF& pos) override;
    bool mouseReleased(const QPointF& pos) override;

private:
    int m_taps = 1;
    bool m_tracking = false;
    QPointF m_start;
};

} // namespace kit
