#pragma once
// A map drawn by kit itself: a plain projected sheet around the region's
// centre with a metric grid, an optional scale bar, annotation views placed on
// their coordinates and a callout over the selected one. Drag pans, the wheel
// zooms.

#include "AnnotationView.h"
#include "CalloutView.h"
#include "MapRegion.h"
#include "MapViewDelegate.h"
#include "PointAnnotation.h"

#include "kit/ui/View.h"

#include <QHash>
#include <QList>
#include <optional>

namespace kit {

class MapView : public View {
    Q_OBJECT
public:
    explicit MapView(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~MapView() override;

    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }   // not owned
    MapViewDelegate* delegate() const { return m_delegate; }

    MapRegion region() const { return m_region; }
    void setRegion(const MapRegion& region);
    Coordinate centerCoordinate() const { return m_region.centre; }
    void setCenterCoordinate(const Coordinate& centre);
    bool showsScaleBar() const { return m_showsScaleBar; }
    void setShowsScaleBar(bool shows);
    // Where the scale bar's line starts (its left end, in the view's
    // points); unset, 10 points in from the bottom left corner. A screen
    // that lays a bar over the map's bottom edge moves it above that bar.
    QPointF scaleBarPosition() const;
    void setScaleBarPosition(const QPointF& position);
    // The area the scale bar and its label take (empty when not shown).
    QRectF scaleBarRect() const;
    // Metres one point stands for at the centre (the larger of the region's
    // two spans fits the view).
    double metresPerPoint() const;
    QPointF pointForCoordinate(const Coordinate& c) const;
    Coordinate coordinateForPoint(const QPointF& p) const;

    // Annotations, in the order added. Adding one asks the delegate for its
    // view; removing one puts its view into the reuse queue.
    void addAnnotation(const PointAnnotationPtr& annotation);
    void addAnnotations(const QList<PointAnnotationPtr>& annotations);
    void removeAnnotation(const PointAnnotationPtr& annotation);
    void removeAnnotations(const QList<PointAnnotationPtr>& annotations);
    QList<PointAnnotationPtr> annotations() const { return m_annotations; }
    AnnotationView* viewForAnnotation(const PointAnnotationPtr& annotation) const;
    // A view from the reuse queue with that identifier, or nullptr.
    AnnotationView* dequeueReusableAnnotationView(const QString& identifier);

    // Selection: a selected annotation whose view can show a callout gets one.
    void selectAnnotation(const PointAnnotationPtr& annotation);
    void deselectAnnotation(const PointAnnotationPtr& annotation);
    PointAnnotationPtr selectedAnnotation() const { return m_selected; }
    CalloutView* calloutView() const { return m_callout; }

    // The screen's appearance hooks.
    void viewWillAppear();
    void viewWillDisappear();
    bool isAppeared() const { return m_appeared; }
    void setNeedsRedraw();

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // The scale bar's length in metres and its label for a metres-per-point.
    static double scaleBarMetres(double metresPerPoint, double maxPoints);
    static QString scaleBarLabel(double metres);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeView(AnnotationView* view);
    void placeCallout();

    MapViewDelegate* m_delegate = nullptr;
    MapRegion m_region;
    bool m_showsScaleBar = false;
    std::optional<QPointF> m_scaleBarPosition;
    bool m_appeared = false;
    QList<PointAnnotationPtr> m_annotations;
    QHash<PointAnnotation*, AnnotationView*> m_views;
    QList<AnnotationView*> m_reuseQueue;
    PointAnnotationPtr m_selected;
    CalloutView* m_callout = nullptr;
    QPointF m_pressPoint;
    Coordinate m_pressCentre;
    bool m_dragging = false;
    bool m_pressed = false;
};

} // namespace kit
