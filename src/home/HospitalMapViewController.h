#pragma once
// What the map page ("S10013") and the nearby-places page ("S10015") share:
// the kit's map view filling the content area, the hospital record from the
// parameter "Hospital" (only its name, address, latitude and longitude are
// read), its coordinate, the region of 2000 m by 2000 m around it, and the
// hospital's pin while it is on the map.

#include "Hospital.h"

#include "app/PMViewController.h"
#include "kit/services/Coordinate.h"
#include "kit/services/MapView.h"
#include "kit/services/MapViewDelegate.h"
#include "kit/services/PointAnnotation.h"

#include <QPointer>

namespace kit {
class PinAnnotationView;
}

namespace home {

class HospitalMapViewController : public app::PMViewController, public kit::MapViewDelegate {
    Q_OBJECT
public:
    ~HospitalMapViewController() override;

    static QString annotationReuseIdentifier() { return QStringLiteral("AnnotationView"); }
    // The region's size around the hospital, in metres each way.
    static constexpr double kRegionMetres = 2000;

    kit::MapView* mapView() const { return m_mapView; }
    HospitalPtr hospital() const { return m_hospital; }
    kit::Coordinate locationCoordinate2D() const { return m_coordinate; }
    // The hospital's pin while it is on the map; nullptr otherwise.
    kit::PointAnnotationPtr item() const { return m_item; }
    bool isUnavailable() const { return m_isUnavailable; }

    // Reads the hospital and its coordinate from the parameters again and
    // shows the region around it.
    virtual void refrshRegion();

protected:
    // The area below the navigation bar.
    QRectF contentArea() const;
    // The map view over the content area, scale bar on; not yet added.
    kit::MapView* makeMapView();
    void readHospital();
    void setRegion();
    QString hospitalName() const;
    // Adds the hospital's pin at its coordinate and keeps it in item().
    void addHospitalPin(const QString& subtitle);
    void removeHospitalPin();
    // A pin for `annotation`, from the reuse queue or new (`isNew` tells).
    kit::PinAnnotationView* pinFor(kit::MapView& map, const kit::PointAnnotationPtr& annotation, bool* isNew);

    QPointer<kit::MapView> m_mapView;
    HospitalPtr m_hospital;
    kit::Coordinate m_coordinate;
    kit::PointAnnotationPtr m_item;
    bool m_isUnavailable = false;   // kept as the kit's pages have it; nothing reads it
};

} // namespace home
