#pragma once
// A map pin: a coloured head on a needle whose tip marks the point (with the
// centre offset (0, -height/2)). Colours: 0 red, 1 green, 2 purple.

#include "AnnotationView.h"

namespace kit {

class PinAnnotationView : public AnnotationView {
    Q_OBJECT
public:
    enum PinColor { Red = 0, Green = 1, Purple = 2 };
    static constexpr double pinWidth = 22;
    static constexpr double pinHeight = 36;

    PinAnnotationView(PointAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent = nullptr);

    int pinColor() const { return m_pinColor; }
    void setPinColor(int color);
    static QColor colorFor(int pinColor);
    bool animatesDrop() const { return m_animatesDrop; }
    void setAnimatesDrop(bool animates) { m_animatesDrop = animates; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    int m_pinColor = Red;
    bool m_animatesDrop = false;
};

} // namespace kit
