/*
 * Paints the progress box and keeps its spinner turning. setContent() stores the text and mark,
 * and painting works out the box from them anew, so no geometry is cached. A repeating timer
 * advances m_spinStep and asks for a repaint. It runs only for the spinner mark on a visible
 * widget, which is why content, show and hide changes all pass through updateSpinner().
 */
#include "MixProgressHUDView.h"

#include "Theme.h"

#include "kit/foundation/Clock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace ui {

namespace {
constexpr double kTextWidthLimit = 200;
constexpr double kPadding = 14;
constexpr double kMarkSize = 28;
constexpr double kMinBox = 100;
constexpr int kSpokes = 12;

QFont hudFont() { return theme::boldBodyFont(); }
} // namespace

MixProgressHUDView::MixProgressHUDView(QWidget* parent) : kit::View(parent) {
    setUserInteractionEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

MixProgressHUDView::~MixProgressHUDView() {
    if (m_spinTimer) m_spinTimer->invalidate();
}

void MixProgressHUDView::setContent(const QString& text, Mark mark) {
    m_text = text;
    m_mark = mark;
    updateSpinner();
    update();
}

QSizeF MixProgressHUDView::textSize() const {
    if (m_text.isEmpty()) return {0, 0};
    const QFontMetricsF fm(hudFont());
    // The height of 1e6 is in effect no limit, so only the width makes the text wrap.
    const QRectF r = fm.boundingRect(QRectF(0, 0, kTextWidthLimit, 1e6),
                                     Qt::TextWordWrap | Qt::AlignHCenter, m_text);
    return r.size();
}

QRectF MixProgressHUDView::boxRect() const {
    const QSizeF t = textSize();
    double w = std::max(kMinBox, t.width() + 2 * kPadding);
    // A text measuring 150 by 20 gives a width of 150 + 28 = 178 and a height of 14 + 28 + 10 + 20
    // + 14 = 86.
    double h = kPadding + kMarkSize + (t.height() > 0 ? 10 + t.height() : 0) + kPadding;
    // Without text the sum is only 56, so the box is raised to 80, at the minimum width of 100.
    h = std::max(h, m_text.isEmpty() ? kMinBox * 0.8 : 0.0);
    const QRectF b = bounds();
    return QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h);
}

void MixProgressHUDView::drawRect(QPainter& painter, const QRectF&) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = boxRect();
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, theme::progressBackground());

    // With no text below it, the mark is centred in the box instead of sitting under the top
    // padding.
    const double markTop = m_text.isEmpty() ? box.center().y() - kMarkSize / 2 : box.top() + kPadding;
    const QRectF markRect(box.center().x() - kMarkSize / 2, markTop, kMarkSize, kMarkSize);
    QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (m_mark) {
    case Mark::Spinner: {
        const QPointF c = markRect.center();
        for (int i = 0; i < kSpokes; ++i) {
            const double angle = 2 * M_PI * i / kSpokes;
            // Adding kSpokes keeps the left side of the remainder from going negative: spoke 0 at
            // step 11 gives (0 - 11 + 12) % 12 = 1. Ages run from 0 to 11, so alpha runs from 1.0
            // down to 0.23.
            const int age = (i - m_spinStep + kSpokes) % kSpokes;
            QColor color = Qt::white;
            color.setAlphaF(1.0 - 0.07 * age);
            pen.setColor(color);
            painter.setPen(pen);
            // Angle 0 points straight up, because y grows downwards; larger angles go clockwise.
            const QPointF dir(std::sin(angle), -std::cos(angle));
            painter.drawLine(c + dir * (kMarkSize * 0.22), c + dir * (kMarkSize * 0.5));
        }
        break;
    }
    case Mark::Success:
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({markRect.topLeft() + QPointF(3, kMarkSize * 0.55),
                                        markRect.topLeft() + QPointF(kMarkSize * 0.4, kMarkSize - 4),
                                        markRect.topLeft() + QPointF(kMarkSize - 2, 4)}));
        break;
    case Mark::Error:
        painter.setPen(pen);
        painter.drawLine(markRect.topLeft() + QPointF(4, 4), markRect.bottomRight() - QPointF(4, 4));
        painter.drawLine(markRect.topRight() + QPointF(-4, 4), markRect.bottomLeft() + QPointF(4, -4));
        break;
    }

    if (!m_text.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(hudFont());
        const QSizeF t = textSize();
        // Uses the full width limit, as textSize() does, so the lines break where they were
        // measured and the height fits.
        const QRectF textRect(box.center().x() - kTextWidthLimit / 2, markRect.bottom() + 10,
                              kTextWidthLimit, t.height());
        painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, m_text);
    }
}

void MixProgressHUDView::updateSpinner() {
    const bool spin = m_mark == Mark::Spinner && isVisible();
    // A timer already running is kept, so a new text does not disturb the rhythm of the spinner.
    if (spin && !(m_spinTimer && m_spinTimer->isValid())) {
        // Twelve steps of 0.1 s make a turn of 1.2 s. The callback captures this, so it checks the
        // lifetime token before touching any member.
        m_spinTimer = kit::Timer::scheduled(0.1, true, [this, alive = lifetime().token()](kit::Timer& timer) {
            if (!alive) {
                timer.invalidate();
                return;
            }
            m_spinStep = (m_spinStep + 1) % kSpokes;
            update();
        });
    } else if (!spin && m_spinTimer) {
        m_spinTimer->invalidate();
        m_spinTimer.reset();
    }
}

void MixProgressHUDView::showEvent(QShowEvent* event) {
    kit::View::showEvent(event);
    updateSpinner();
}

void MixProgressHUDView::hideEvent(QHideEvent* event) {
    kit::View::hideEvent(event);
    // Qt has already cleared the visible flag when a widget is hidden, so this call stops the
    // timer.
    updateSpinner();
}

} // namespace ui
