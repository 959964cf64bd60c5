/*
 * Turns a press and release on the view into one onTap call, and requests a repaint when the
 * selection changes or a superview layout when the offset does.
 */
#include "AnnotationView.h"

#include <QMouseEvent>

namespace kit {

AnnotationView::AnnotationView(PointAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent)
    : View(parent), m_annotation(std::move(annotation)), m_reuseIdentifier(std::move(reuseIdentifier)) {}

void AnnotationView::setAnnotation(PointAnnotationPtr annotation) { m_annotation = std::move(annotation); }

void AnnotationView::setCenterOffset(const QPointF& offset) {
    m_centerOffset = offset;
    // The offset only takes effect when the superview lays out again; without a superview it is
    // just stored.
    if (auto* map = superview()) map->setNeedsLayout();
}

void AnnotationView::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void AnnotationView::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    event->accept();
}

void AnnotationView::mouseReleaseEvent(QMouseEvent* event) {
    bool inside = rect().contains(event->position().toPoint());
    // Dragging off the view before letting go cancels the tap.
    if (m_pressed && inside && onTap) onTap(*this);
    m_pressed = false;
    event->accept();
}

} // namespace kit
