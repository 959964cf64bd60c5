/*
 * Turns distances in metres into degree spans, treating negative distances as zero.
 */
#include "MapRegion.h"

#include <algorithm>
#include <cmath>

namespace kit {

MapRegion MapRegion::fromDistances(const Coordinate& centre, double northSouth, double eastWest) {
    MapRegion r;
    r.centre = centre;
    r.latitudeDelta = std::max(0.0, northSouth) / metresPerDegree;
    double c = std::cos(centre.latitude * M_PI / 180.0);
    // At latitude 60 the cosine 0.5 doubles the span; the floor keeps the division finite at the
    // poles.
    r.longitudeDelta = std::max(0.0, eastWest) / (metresPerDegree * std::max(c, 1e-6));
    return r;
}

} // namespace kit
