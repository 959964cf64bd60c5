/*
 * Draws a white bubble with a centred title, an optional subtitle and an arrow at the bottom, and
 * lets mouse events through to what lies beneath. sizeThatFits() and drawRect() use the same
 * fonts, padding and line gap, so a change to one needs the same change in the other.
 */
#include "CalloutView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
constexpr double kPadding = 10;
constexpr double kMaxWidth = 260;
QFont titleFont() { return boldSystemFont(15); }
QFont subtitleFont() { return systemFont(12); }
}

CalloutView::CalloutView(QWidget* parent) : View(parent) {
    setUserInteractionEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CalloutView::setTexts(const QString& title, const QString& subtitle) {
    m_title = title;
    m_subtitle = subtitle;
    sizeToFit();
    update();
}

QSizeF CalloutView::sizeThatFits(const QSizeF&) const {
    QFontMetricsF tf(titleFont());
    QFontMetricsF sf(subtitleFont());
    double w = tf.horizontalAdvance(m_title);
    double h = tf.height();
    if (!m_subtitle.isEmpty()) {
        w = std::max(w, sf.horizontalAdvance(m_subtitle));
        h += 2 + sf.height();
    }
    // A text 100 wide gives 124, one of 300 is held at 260, and empty texts still give 40. The
    // extra 4 covers the bubble's half-pixel insets, so text below the cap is not elided.
    w = std::min(kMaxWidth, std::max(40.0, w + 2 * kPadding + 4));
    return QSizeF(std::ceil(w), std::ceil(h + 2 * kPadding - 4 + arrowHeight));
}

void CalloutView::drawRect(QPainter& p, const QRectF& rect) {
    // The half-pixel inset keeps the 1-wide outline inside the view; the bottom strip is left for
    // the arrow.
    QRectF bubble = rect.adjusted(0.5, 0.5, -0.5, -arrowHeight);
    QPainterPath path;
    path.addRoundedRect(bubble, 8, 8);
    QPainterPath arrow;
    double cx = rect.width() / 2;
    // The arrow's base overlaps the bubble by 1, so the united path has no line between them.
    arrow.moveTo(cx - arrowHeight, bubble.bottom() - 1);
    arrow.lineTo(cx, rect.bottom() - 0.5);
    arrow.lineTo(cx + arrowHeight, bubble.bottom() - 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(rgb(180, 180, 180), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);

    QRectF text = bubble.adjusted(kPadding, kPadding - 2, -kPadding, -kPadding + 2);
    p.setPen(rgb(34, 34, 34));
    p.setFont(titleFont());
    QFontMetricsF tf(titleFont());
    p.drawText(QRectF(text.left(), text.top(), text.width(), tf.height()), Qt::AlignHCenter | Qt::AlignVCenter,
               tf.elidedText(m_title, Qt::ElideRight, text.width()));
    if (!m_subtitle.isEmpty()) {
        QFontMetricsF sf(subtitleFont());
        p.setPen(rgb(110, 110, 110));
        p.setFont(subtitleFont());
        p.drawText(QRectF(text.left(), text.top() + tf.height() + 2, text.width(), sf.height()),
                   Qt::AlignHCenter | Qt::AlignVCenter, sf.elidedText(m_subtitle, Qt::ElideRight, text.width()));
    }
}

} // namespace kit
