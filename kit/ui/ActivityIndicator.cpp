/*
 * Draws a wheel of twelve spokes and turns it with a repeating timer. While it animates, each tick
 * moves m_step on by one and asks for a repaint, and drawRect shades the spokes by how far they
 * trail that step. Stopping drops the timer and, by default, hides the view.
 */
#include "ActivityIndicator.h"

#include "kit/foundation/Clock.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

namespace kit {

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent)
    : View(parent), m_style(style), m_color(style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white)) {
    const double side = style == Style::WhiteLarge ? 37 : 20;
    setFrame(QRectF(0, 0, side, side));
    setUserInteractionEnabled(false);
    hide();
}

ActivityIndicator::~ActivityIndicator() {
    if (m_timer) m_timer->invalidate();
}

void ActivityIndicator::startAnimating() {
    if (m_animating) return;
    m_animating = true;
    show();
    QPointer<ActivityIndicator> self(this);
    m_timer = Timer::scheduled(1.0 / 12, true, [self](Timer& t) {
        // A tick that comes after the view is gone ends the timer instead of touching freed
        // memory.
        if (!self) {
            t.invalidate();
            return;
        }
        self->m_step = (self->m_step + 1) % 12;
        self->update();
    });
}

void ActivityIndicator::stopAnimating() {
    m_animating = false;
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (m_hidesWhenStopped) hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    setHidden(hides && !m_animating);
}

void ActivityIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ActivityIndicator::drawRect(QPainter& p, const QRectF& rect) {
    const QPointF c = rect.center();
    const double r = std::min(rect.width(), rect.height()) / 2;
    p.save();
    p.translate(c);
    for (int i = 0; i < 12; ++i) {
        QColor col = m_color;
        // With m_step 2, spoke 2 has age 0 and alpha 1, while spoke 3 has age 11 and alpha about
        // 0.21. Adding 12 keeps the remainder from going negative.
        const int age = (m_step - i + 12) % 12;
        col.setAlphaF(float(1.0 - age / 14.0));
        QPen pen(col, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Angle 0 points up and grows clockwise, so spoke 3 points right.
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(std::sin(a) * r * 0.5, -std::cos(a) * r * 0.5),
                   QPointF(std::sin(a) * r * 0.9, -std::cos(a) * r * 0.9));
    }
    p.restore();
}

} // namespace kit
