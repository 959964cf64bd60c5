/*
 * Projects coordinates onto a flat sheet around the region's centre, with one metres-per-point
 * scale for both axes. Changes of region by call, drag or wheel end in setNeedsRedraw, which
 * places the annotation views and the callout again before the repaint. An annotation on the map
 * has its view in m_views; removal moves that view to m_reuseQueue, where a later addAnnotation
 * can find it. All annotations share one callout, which follows m_selected.
 */
#include "MapView.h"

#include "PinAnnotationView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace kit {

namespace {
// Points the pointer must move from the press before it counts as a drag.
constexpr double kDragThreshold = 4;
// The floor keeps divisions by this value finite at the poles.
double cosLat(double latitude) { return std::max(1e-6, std::cos(latitude * M_PI / 180.0)); }
}

MapView::MapView(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(rgb(242, 239, 233));
    setClipsToBounds(true);
    m_region = MapRegion::fromDistances({}, 2000, 2000);
    m_callout = new CalloutView;
    addSubview(m_callout);
    m_callout->hide();
}

MapView::~MapView() = default;

void MapView::setRegion(const MapRegion& region) {
    m_region = region;
    setNeedsRedraw();
}

void MapView::setCenterCoordinate(const Coordinate& centre) {
    m_region.centre = centre;
    setNeedsRedraw();
}

void MapView::setShowsScaleBar(bool shows) {
    m_showsScaleBar = shows;
    update();
}

QPointF MapView::scaleBarPosition() const {
    // Worked out on each call, so the default follows a change of the view's height.
    return m_scaleBarPosition.value_or(QPointF(10, frame().height() - 12));
}

void MapView::setScaleBarPosition(const QPointF& position) {
    m_scaleBarPosition = position;
    update();
}

QRectF MapView::scaleBarRect() const {
    if (!m_showsScaleBar) return {};
    const double mpp = metresPerPoint();
    // The line may take 30 percent of the width, but the allowance is never under 30 points; a
    // width of 320 allows 96.
    const double length = scaleBarMetres(mpp, std::max(30.0, frame().width() * 0.3)) / mpp;
    const QPointF left = scaleBarPosition();
    // The label above the line, the ticks and the line's halo below it.
    return QRectF(left.x(), left.y() - 22, std::max(80.0, length), 22 + 3);
}

// The larger scale wins, so both spans fit and the other axis shows more than its span. Spans of
// 2000 m in a view 400 wide and 200 high give max(10, 5) = 10, so 4000 m show across. Sizes under
// 1 count as 1 to avoid dividing by zero, and a region with zero spans gives 1.
double MapView::metresPerPoint() const {
    double w = std::max(1.0, frame().width());
    double h = std::max(1.0, frame().height());
    double ns = m_region.latitudeDelta * MapRegion::metresPerDegree / h;
    double ew = m_region.longitudeDelta * MapRegion::metresPerDegree * cosLat(m_region.centre.latitude) / w;
    double mpp = std::max(ns, ew);
    return mpp > 0 ? mpp : 1.0;
}

QPointF MapView::pointForCoordinate(const Coordinate& c) const {
    double mpp = metresPerPoint();
    double dx = (c.longitude - m_region.centre.longitude) * MapRegion::metresPerDegree *
                cosLat(m_region.centre.latitude) / mpp;
    double dy = (c.latitude - m_region.centre.latitude) * MapRegion::metresPerDegree / mpp;
    // Screen y grows downwards while latitude grows northwards, hence the minus.
    return QPointF(frame().width() / 2 + dx, frame().height() / 2 - dy);
}

// Inverts pointForCoordinate; both must use the cosine of the centre's latitude, not the point's,
// or a round trip would drift.
Coordinate MapView::coordinateForPoint(const QPointF& p) const {
    double mpp = metresPerPoint();
    double dx = (p.x() - frame().width() / 2) * mpp;
    double dy = (frame().height() / 2 - p.y()) * mpp;
    return {m_region.centre.latitude + dy / MapRegion::metresPerDegree,
            m_region.centre.longitude + dx / (MapRegion::metresPerDegree * cosLat(m_region.centre.latitude))};
}

// Null and already added annotations are ignored. The view comes from the delegate, else from the
// queue of default pins, else it is a new pin.
void MapView::addAnnotation(const PointAnnotationPtr& annotation) {
    if (!annotation || m_annotations.contains(annotation)) return;
    m_annotations.append(annotation);
    AnnotationView* view = m_delegate ? m_delegate->viewForAnnotation(*this, annotation) : nullptr;
    if (!view) {
        view = dequeueReusableAnnotationView(QStringLiteral("kit.defaultPin"));
        if (!view) {
            auto* pin = new PinAnnotationView(annotation, QStringLiteral("kit.defaultPin"));
            // placeView adds this offset to the centre, so the lower end of a view pinHeight tall
            // rests on the coordinate.
            pin->setCenterOffset(QPointF(0, -PinAnnotationView::pinHeight / 2));
            view = pin;
        }
    }
    // A delegate might return a view that is still queued; left there, it could be handed to a
    // second annotation.
    m_reuseQueue.removeAll(view);
    view->setAnnotation(annotation);
    view->setSelected(false);
    // The handler asks the view for its annotation at tap time, and a tap on the selected one
    // deselects it.
    view->onTap = [this](AnnotationView& v) {
        if (v.annotation() == m_selected) deselectAnnotation(m_selected);
        else selectAnnotation(v.annotation());
    };
    if (view->parentWidget() != this) addSubview(view);
    view->show();
    m_views.insert(annotation.get(), view);
    placeView(view);
    if (auto* pin = qobject_cast<PinAnnotationView*>(view); pin && pin->animatesDrop()) {
        // The pin falls in from above its place.
        QRectF end = pin->frame();
        // Lifts the pin by its bottom edge's y, at least 40 points: one ending at 200 starts
        // ending at 0, one ending at 10 starts ending at -30.
        QRectF start = end.translated(0, -std::max(end.bottom(), 40.0));
        pin->setFrame(start);
        // Guards against the pin being deleted before the block runs. Calling placeView there,
        // instead of using the end frame, respects a region changed meanwhile.
        QPointer<PinAnnotationView> guard(pin);
        View::animate(0.3, [guard, this] {
            if (guard) placeView(guard);
        });
    }
    // A newly added subview stacks on top, so the callout is brought above it again.
    m_callout->raise();
}

void MapView::addAnnotations(const QList<PointAnnotationPtr>& annotations) {
    for (const auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const PointAnnotationPtr& annotation) {
    if (!annotation || !m_annotations.removeOne(annotation)) return;
    // This has to precede the take below, because deselectAnnotation finds the view through
    // m_views to clear its selected state.
    if (annotation == m_selected) deselectAnnotation(annotation);
    AnnotationView* view = m_views.take(annotation.get());
    if (!view) return;
    // The view stays a hidden child of the map, so addAnnotation can show it again without
    // addSubview.
    view->hide();
    view->setAnnotation(nullptr);
    view->onTap = nullptr;
    m_reuseQueue.append(view);
}

void MapView::removeAnnotations(const QList<PointAnnotationPtr>& annotations) {
    for (const auto& a : annotations) removeAnnotation(a);
}

AnnotationView* MapView::viewForAnnotation(const PointAnnotationPtr& annotation) const {
    return annotation ? m_views.value(annotation.get()) : nullptr;
}

AnnotationView* MapView::dequeueReusableAnnotationView(const QString& identifier) {
    // Removal appends and this search starts at the front, so the view queued longest is reused
    // first.
    for (int i = 0; i < m_reuseQueue.size(); ++i) {
        if (m_reuseQueue.at(i)->reuseIdentifier() == identifier) return m_reuseQueue.takeAt(i);
    }
    return nullptr;
}

// Annotations not on the map are ignored. Selecting the current one again refreshes the callout's
// texts and position.
void MapView::selectAnnotation(const PointAnnotationPtr& annotation) {
    if (!annotation || !m_annotations.contains(annotation)) return;
    if (m_selected && m_selected != annotation) deselectAnnotation(m_selected);
    m_selected = annotation;
    AnnotationView* view = viewForAnnotation(annotation);
    if (view) {
        view->setSelected(true);
        view->raise();
    }
    if (view && view->canShowCallout() && (!annotation->title.isEmpty() || !annotation->subtitle.isEmpty())) {
        m_callout->setTexts(annotation->title, annotation->subtitle);
        // The callout must be shown before placeCallout, which returns early while it is hidden.
        m_callout->show();
        m_callout->raise();
        placeCallout();
    } else {
        m_callout->hide();
    }
}

void MapView::deselectAnnotation(const PointAnnotationPtr& annotation) {
    if (!annotation || annotation != m_selected) return;
    if (AnnotationView* view = viewForAnnotation(annotation)) view->setSelected(false);
    // The argument may be a reference to m_selected itself, as in the calls from taps and
    // releases, so this comes after its last use.
    m_selected = nullptr;
    m_callout->hide();
}

void MapView::viewWillAppear() { m_appeared = true; }

void MapView::viewWillDisappear() { m_appeared = false; }

void MapView::setNeedsRedraw() {
    setNeedsLayout();
    // Laying out at once, not at some later pass, keeps views and callout in step with the region
    // being painted.
    layoutSubviews();
    update();
}

void MapView::placeView(AnnotationView* view) {
    // Queued views have no annotation and so no coordinate to go to.
    if (!view || !view->annotation()) return;
    QPointF p = pointForCoordinate(view->annotation()->coordinate) + view->centerOffset();
    view->setCenter(p);
}

void MapView::placeCallout() {
    AnnotationView* view = viewForAnnotation(m_selected);
    if (!view || m_callout->isHidden()) return;
    QRectF anchor = view->frame();
    QSizeF s = m_callout->frame().size();
    m_callout->setFrame(QRectF(anchor.center().x() - s.width() / 2, anchor.top() - s.height(), s.width(), s.height()));
}

void MapView::layoutSubviews() {
    // Views go first, since the callout is anchored to the selected view's frame.
    for (AnnotationView* view : std::as_const(m_views)) placeView(view);
    placeCallout();
}

// The steps ascend, so the last one that fits is the largest. At 10 metres per point and 96
// points, 500 m takes 50 points and fits while 1000 m takes 100 and does not. If even 1 m is too
// long, 1 is returned and the bar exceeds maxPoints.
double MapView::scaleBarMetres(double metresPerPoint, double maxPoints) {
    static const double steps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000,
                                   10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
    double best = steps[0];
    for (double s : steps)
        if (s / metresPerPoint <= maxPoints) best = s;
    return best;
}

QString MapView::scaleBarLabel(double metres) {
    if (metres >= 1000) return QStringLiteral("%1公里").arg(metres / 1000);
    return QStringLiteral("%1米").arg(metres);
}

void MapView::drawRect(QPainter& p, const QRectF& rect) {
    double mpp = metresPerPoint();
    double w = rect.width();
    double h = rect.height();

    // A metric grid anchored on the centre coordinate, so it moves with pans.
    double step = scaleBarMetres(mpp, 90) / mpp;
    // Neighbouring steps differ by at most 2.5 times, so the spacing stays above 36 points until
    // the table runs out; beyond 250000 metres per point the largest step falls under 8 and the
    // grid is left out.
    if (step >= 8) {
        p.setPen(QPen(rgb(222, 216, 204), 1));
        QPointF origin(w / 2, h / 2);
        for (double x = std::fmod(origin.x(), step); x < w; x += step) p.drawLine(QPointF(x, 0), QPointF(x, h));
        for (double y = std::fmod(origin.y(), step); y < h; y += step) p.drawLine(QPointF(0, y), QPointF(w, y));
    }

    if (!m_showsScaleBar) return;
    double metres = scaleBarMetres(mpp, std::max(30.0, w * 0.3));
    double length = metres / mpp;
    QPointF left = scaleBarPosition();
    QPointF right = left + QPointF(length, 0);
    // Drawn first, so that 1.5 points of it show on either side of the dark line.
    p.setPen(QPen(QColor(255, 255, 255, 220), 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(left, right);
    p.setPen(QPen(rgb(60, 60, 60), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(left, right);
    p.drawLine(left, left + QPointF(0, -6));
    p.drawLine(right, right + QPointF(0, -6));
    p.setFont(systemFont(11));
    p.drawText(QRectF(left.x(), left.y() - 22, std::max(80.0, length), 16), Qt::AlignLeft | Qt::AlignVCenter,
               scaleBarLabel(metres));
}

void MapView::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    // Each move is computed from the press point and this centre, not from the previous move, so
    // rounding does not build up.
    m_pressCentre = m_region.centre;
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    QPointF delta = event->position() - m_pressPoint;
    // Once a drag has begun the threshold no longer applies, so moving back near the press point
    // still pans.
    if (!m_dragging && std::hypot(delta.x(), delta.y()) < kDragThreshold) return;
    m_dragging = true;
    double mpp = metresPerPoint();
    Coordinate c = m_pressCentre;
    // The map follows the pointer, so dragging down moves the centre north and dragging right
    // moves it west. At 10 metres per point, 100 points down is 1000 m, about 0.009 degrees.
    c.latitude += delta.y() * mpp / MapRegion::metresPerDegree;
    c.longitude -= delta.x() * mpp / (MapRegion::metresPerDegree * cosLat(c.latitude));
    setCenterCoordinate(c);
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    // A press released without a drag clears the selection; after a pan it stays.
    if (m_pressed && !m_dragging && m_selected) deselectAnnotation(m_selected);
    m_pressed = false;
    m_dragging = false;
    event->accept();
}

void MapView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel. Two notches up shrink the spans to 0.64 of
    // their size, one notch down grows them to 1.25.
    double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    double factor = std::pow(0.8, steps);
    MapRegion r = m_region;
    // The spans are clamped separately, so their ratio can change at a limit.
    r.latitudeDelta = std::clamp(r.latitudeDelta * factor, 1e-5, 90.0);
    r.longitudeDelta = std::clamp(r.longitudeDelta * factor, 1e-5, 180.0);
    setRegion(r);
    event->accept();
}

} // namespace kit
