#pragma once
// What a nearby place search is asked and what it answers.

#include "Coordinate.h"

#include <QList>
#include <QString>

namespace kit {

struct NearbySearchOption {
    int pageIndex = 0;
    Coordinate centre;
    int radius = 1000;   // metres
    QString keyword;
};

struct NearbyPlace {
    QString name;
    Coordinate coordinate;
};

struct NearbySearchResult {
    enum : int { NoError = 0, NetworkError = -1, BadAnswer = -2 };
    int error = NoError;   // the service's own code, or one of the above
    QList<NearbyPlace> places;
};

} // namespace kit
