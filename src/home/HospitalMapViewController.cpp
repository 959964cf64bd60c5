/*
 * Turns the page's hospital parameter into a coordinate, a map region and a pin for the map pages
 * built on it. readHospital sets record and coordinate together, while setRegion and
 * addHospitalPin use whatever was read last, so the reading has to come first. The pin is kept in
 * m_item from its adding to its removal, so the same annotation can be handed back to the map to
 * take it off.
 */
#include "HospitalMapViewController.h"

#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/services/MapRegion.h"
#include "kit/services/MapView.h"
#include "kit/services/PinAnnotationView.h"

namespace home {

HospitalMapViewController::~HospitalMapViewController() {
    // Detached here so that a map still alive after this point can't call back into a destroyed
    // page.
    if (m_mapView) m_mapView->setDelegate(nullptr);
}

QRectF HospitalMapViewController::contentArea() const {
    const QRectF bounds = const_cast<HospitalMapViewController*>(this)->view()->bounds();
    constexpr double top = ui::theme::kTopBarHeight;
    return QRectF(0, top, bounds.width(), bounds.height() - top);
}

kit::MapView* HospitalMapViewController::makeMapView() {
    auto* map = new kit::MapView(contentArea());
    map->setShowsScaleBar(true);
    return map;
}

void HospitalMapViewController::readHospital() {
    m_hospital = kit::unwrap<Hospital>(parameters().value(QStringLiteral("Hospital")));
    // A text that is missing or not a number reads as 0.
    m_coordinate = m_hospital ? kit::Coordinate{kit::doubleValue(m_hospital->hospitalLatitude),
                                                kit::doubleValue(m_hospital->hospitalLongitude)}
                              : kit::Coordinate{};
}

void HospitalMapViewController::setRegion() {
    if (m_mapView) m_mapView->setRegion(kit::MapRegion::fromDistances(m_coordinate, kRegionMetres, kRegionMetres));
}

void HospitalMapViewController::refrshRegion() {
    readHospital();
    setRegion();
}

QString HospitalMapViewController::hospitalName() const { return m_hospital ? m_hospital->hospitalName : QString(); }

void HospitalMapViewController::addHospitalPin(const QString& subtitle) {
    if (!m_mapView) return;
    m_item = std::make_shared<kit::PointAnnotation>(m_coordinate, hospitalName(), subtitle);
    m_mapView->addAnnotation(m_item);
}

void HospitalMapViewController::removeHospitalPin() {
    if (!m_item) return;
    // The item is dropped even when the map is already gone, so a later test of m_item finds no
    // pin.
    if (m_mapView) m_mapView->removeAnnotation(m_item);
    m_item.reset();
}

kit::PinAnnotationView* HospitalMapViewController::pinFor(kit::MapView& map, const kit::PointAnnotationPtr& annotation,
                                                          bool* isNew) {
    // The cast gives null for a view of another class as well as for no view at all; both lead to
    // a new pin.
    auto* pin = qobject_cast<kit::PinAnnotationView*>(map.dequeueReusableAnnotationView(annotationReuseIdentifier()));
    *isNew = pin == nullptr;
    if (!pin) pin = new kit::PinAnnotationView(annotation, annotationReuseIdentifier());
    // The pin's foot stands on the coordinate.
    pin->setCenterOffset(QPointF(0, -pin->frame().height() / 2));
    // A reused pin may still carry its former annotation, so this is set on both paths.
    pin->setAnnotation(annotation);
    pin->setCanShowCallout(true);
    return pin;
}

} // namespace home
