#pragma once
// Asked by a MapView for the view of each annotation it shows.

#include "PointAnnotation.h"

namespace kit {

class AnnotationView;
class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for `annotation`: usually dequeued from the map's reuse queue
    // or made anew. nullptr: the map's default pin.
    virtual AnnotationView* viewForAnnotation(MapView& map, const PointAnnotationPtr& annotation) = 0;
};

} // namespace kit
