/*
 * Runs the handlers given for layout and painting, and does nothing where one is not set.
 */
#include "ContainerView.h"

namespace kit {

ContainerView::ContainerView(const QRectF& frame, QWidget* parent) : View(frame, parent) {}

void ContainerView::layoutSubviews() {
    if (m_layout) m_layout();
}

void ContainerView::drawRect(QPainter& painter, const QRectF& rect) {
    if (m_draw) m_draw(painter, rect);
}

} // namespace kit
