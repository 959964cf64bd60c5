#pragma once
// The map kit's nearby search as a service: places per keyword from the
// seed file nearby.json, laid out as offsets in metres (north, east) from
// whatever centre the search asks about, so every campus finds the same
// neighbourhood. Places beyond the radius are left out; pages of 20.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace sandbox {

class NearbyPlaces {
public:
    static constexpr int kPageSize = 20;

    struct Place {
        QString name;
        double north = 0;   // metres
        double east = 0;
    };

    // seed: {"places": {"药店": [{"name", "north", "east"}...], ...}}
    bool load(const QVariant& seed, QString* error);

    // {"error": 0, "places": [{"name", "latitude", "longitude"}]} for a
    // valid search; a non-zero "error" with a message otherwise.
    QVariantMap search(const QString& keyword, const QString& lat, const QString& lng,
                       const QString& radius, const QString& page) const;

private:
    QHash<QString, QList<Place>> m_places;
};

} // namespace sandbox
