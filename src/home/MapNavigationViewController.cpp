/*
 * Ties the map and the hospital's pin to the page's appearances. The map is built once, on load;
 * each appearance attaches the delegate and reads the hospital again, and the pin follows when the
 * page has appeared. Disappearing takes the pin off and detaches the delegate, so the next visit
 * begins afresh.
 */
#include "MapNavigationViewController.h"

#include "kit/services/MapView.h"
#include "kit/services/PinAnnotationView.h"

namespace home {

namespace {
const QColor kMapPageBackground(235, 237, 240);
}

void MapNavigationViewController::viewDidLoad() {
    HospitalMapViewController::viewDidLoad();
    setTitle(QStringLiteral("地图导航"));
    view()->setBackgroundColor(kMapPageBackground);
    initSubViews();
}

void MapNavigationViewController::initSubViews() {
    m_mapView = makeMapView();
    // Needs m_mapView to be set already; without it the hospital would be read but no region
    // shown.
    refrshRegion();
    view()->addSubview(m_mapView);
}

void MapNavigationViewController::viewWillAppear(bool animated) {
    HospitalMapViewController::viewWillAppear(animated);
    if (!m_mapView) return;
    m_mapView->viewWillAppear();
    m_mapView->setDelegate(this);
    refrshRegion();
}

void MapNavigationViewController::viewDidAppear(bool animated) {
    HospitalMapViewController::viewDidAppear(animated);
    // The delegate was attached in viewWillAppear, so viewForAnnotation can supply this pin's
    // view. The test of m_item prevents a second pin.
    if (!m_item) addHospitalPin(m_hospital ? m_hospital->hospitalAddress : QString());
}

void MapNavigationViewController::viewWillDisappear(bool animated) {
    HospitalMapViewController::viewWillDisappear(animated);
    // Done before the map test, so m_item is cleared even without a map, and while the delegate is
    // still attached.
    removeHospitalPin();
    if (!m_mapView) return;
    m_mapView->viewWillDisappear();
    m_mapView->setDelegate(nullptr);
}

kit::AnnotationView* MapNavigationViewController::viewForAnnotation(kit::MapView& map,
                                                                    const kit::PointAnnotationPtr& annotation) {
    bool isNew = false;
    kit::PinAnnotationView* pin = pinFor(map, annotation, &isNew);
    // Only a pin exactly at the hospital's coordinate takes the hospital's colour.
    pin->setPinColor(annotation->coordinate == m_coordinate ? kit::PinAnnotationView::Green
                                                            : kit::PinAnnotationView::Red);
    pin->setAnimatesDrop(true);
    return pin;
}

} // namespace home
