#pragma once
// The part of the map a MapView shows: a centre and spans in degrees.

#include "Coordinate.h"

namespace kit {

struct MapRegion {
    Coordinate centre;
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    // Metres along a meridian per degree of latitude (mean earth radius).
    static constexpr double metresPerDegree = 111194.93;

    // The region `northSouth` by `eastWest` metres around `centre`.
    static MapRegion fromDistances(const Coordinate& centre, double northSouth, double eastWest);
};

} // namespace kit
