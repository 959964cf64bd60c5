#pragma once
// The map page ("S10013", "地图导航"): the map around the hospital with the
// hospital's pin, whose callout gives its name and address. The region is
// set again on every appearance, so panning and zooming last one visit.

#include "HospitalMapViewController.h"

namespace home {

class MapNavigationViewController : public HospitalMapViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initSubViews();

    kit::AnnotationView* viewForAnnotation(kit::MapView& map, const kit::PointAnnotationPtr& annotation) override;
};

} // namespace home
