#pragma once
// A marked point on a map: coordinate, title and subtitle. Shared: the map and
// the screen that added it hold the same object, compared by identity.

#include "Coordinate.h"

#include <QString>
#include <memory>

namespace kit {

class PointAnnotation {
public:
    PointAnnotation() = default;
    PointAnnotation(const Coordinate& c, QString title = {}, QString subtitle = {})
        : coordinate(c), title(std::move(title)), subtitle(std::move(subtitle)) {}

    Coordinate coordinate;
    QString title;
    QString subtitle;
};

using PointAnnotationPtr = std::shared_ptr<PointAnnotation>;

} // namespace kit
