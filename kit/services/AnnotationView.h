#pragma once
// The view that stands for one annotation on a MapView. Made by the map's
// delegate (or the map itself), kept in the map's reuse queue under its reuse
// identifier when its annotation goes.

#include "PointAnnotation.h"

#include "kit/ui/View.h"

#include <QPointF>
#include <QString>

namespace kit {

class AnnotationView : public View {
    Q_OBJECT
public:
    AnnotationView(PointAnnotationPtr annotation, QString reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    PointAnnotationPtr annotation() const { return m_annotation; }
    void setAnnotation(PointAnnotationPtr annotation);

    // Where the view's centre sits relative to the annotation's point.
    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(const QPointF& offset);
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool can) { m_canShowCallout = can; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // A tap on the view (the map selects it).
    std::function<void(AnnotationView&)> onTap;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PointAnnotationPtr m_annotation;
    QString m_reuseIdentifier;
    QPointF m_centerOffset;
    bool m_canShowCallout = false;
    bool m_selected = false;
    bool m_pressed = false;
};

} // namespace kit
