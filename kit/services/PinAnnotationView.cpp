/*
 * Draws a map pin of fixed size as a needle with a round head, in a colour picked by number;
 * setting the colour asks for a repaint and a selected pin is drawn lighter.
 */
#include "PinAnnotationView.h"

#include <QPainter>

namespace kit {

PinAnnotationView::PinAnnotationView(PointAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier), parent) {
    setFrame(QRectF(0, 0, pinWidth, pinHeight));
}

void PinAnnotationView::setPinColor(int color) {
    m_pinColor = color;
    update();
}

QColor PinAnnotationView::colorFor(int pinColor) {
    switch (pinColor) {
    case Green: return rgb(46, 168, 64);
    case Purple: return rgb(148, 72, 196);
    // Any number without a case of its own, not just 0, comes out red.
    default: return rgb(222, 48, 40);
    }
}

void PinAnnotationView::drawRect(QPainter& p, const QRectF& rect) {
    const double w = rect.width();
    const double h = rect.height();
    const double r = w * 0.38;
    const QPointF head(w / 2, r + 1);
    // Needle from the head down to the tip at the bottom centre.
    p.setPen(QPen(rgb(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
    // Drawn before the head, which then covers its upper end. At 22 by 36, r is 8.36 and the
    // head's centre is at y 9.36, so the needle runs from about 14.4 to 35.
    p.drawLine(QPointF(w / 2, head.y() + r * 0.6), QPointF(w / 2, h - 1));
    QColor c = colorFor(m_pinColor);
    if (isSelected()) c = c.lighter(115);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawEllipse(head, r, r);
    // Highlight on the head.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(head + QPointF(-r * 0.35, -r * 0.35), r * 0.3, r * 0.3);
}

} // namespace kit
