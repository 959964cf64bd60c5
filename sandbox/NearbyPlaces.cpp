/*
 * Answers place searches around any coordinate from a fixed list. load() stores places per keyword
 * as offsets in metres north and east; search() checks its text inputs, keeps the places within
 * the radius and adds their offsets to the point asked for, so the same places turn up wherever
 * the caller searches. Success and failure share one map shape, with error 0 for success.
 */
#include "NearbyPlaces.h"

#include "kit/foundation/Value.h"

#include <QtMath>
#include <cmath>

namespace sandbox {

namespace {
constexpr double kMetresPerDegree = 111320.0;

QVariantMap failure(int code, const QString& message) {
    return {{QStringLiteral("error"), code}, {QStringLiteral("message"), message},
            {QStringLiteral("places"), QVariantList()}};
}

bool readNumber(const QString& text, double* out) {
    bool ok = false;
    *out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*out);
}
} // namespace

bool NearbyPlaces::load(const QVariant& seed, QString* error) {
    // The old places go first, so a failed load leaves just the keywords read before the bad one.
    m_places.clear();
    const QVariantMap places = seed.toMap().value(QStringLiteral("places")).toMap();
    for (auto it = places.begin(); it != places.end(); ++it) {
        QList<Place> list;
        for (const QVariant& v : it.value().toList()) {
            const QVariantMap m = v.toMap();
            if (!m.contains(QStringLiteral("name"))) {
                if (error) *error = QStringLiteral("nearby.json: a place under %1 has no name").arg(it.key());
                return false;
            }
            list.append({kit::stringValue(m.value(QStringLiteral("name"))),
                         kit::doubleValue(m.value(QStringLiteral("north"))),
                         kit::doubleValue(m.value(QStringLiteral("east")))});
        }
        m_places.insert(it.key(), list);
    }
    return true;
}

QVariantMap NearbyPlaces::search(const QString& keyword, const QString& lat, const QString& lng,
                                 const QString& radius, const QString& page) const {
    double latitude = 0, longitude = 0, metres = 1000;
    if (keyword.trimmed().isEmpty()) return failure(1, QStringLiteral("keyword is missing"));
    if (!readNumber(lat, &latitude) || !readNumber(lng, &longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180)
        return failure(2, QStringLiteral("lat and lng must be a coordinate in degrees"));
    // An empty radius keeps the default of 1000 metres.
    if (!radius.isEmpty() && (!readNumber(radius, &metres) || metres <= 0 || metres > 50000))
        return failure(3, QStringLiteral("radius must lie between 0 and 50000 metres"));
    bool pageOk = true;
    const int pageIndex = page.isEmpty() ? 0 : page.toInt(&pageOk);
    if (!pageOk || pageIndex < 0) return failure(4, QStringLiteral("page must be 0 or more"));

    QVariantList found;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the cosine is
    // 0.5, so 556.6 metres east becomes 0.01 degrees. The floor keeps the divisor away from zero
    // near the poles.
    const double cosLat = std::max(0.01, std::cos(qDegreesToRadians(latitude)));
    for (const Place& p : m_places.value(keyword.trimmed())) {
        if (std::hypot(p.north, p.east) > metres) continue;
        found.append(QVariantMap{
            {QStringLiteral("name"), p.name},
            {QStringLiteral("latitude"), latitude + p.north / kMetresPerDegree},
            {QStringLiteral("longitude"), longitude + p.east / (kMetresPerDegree * cosLat)},
        });
    }
    // Pages count from 0, and one past the end gives an empty list with error 0. Widening
    // pageIndex first keeps the product from overflowing int on 64-bit platforms.
    return {{QStringLiteral("error"), 0},
            {QStringLiteral("places"), found.mid(qsizetype(pageIndex) * kPageSize, kPageSize)}};
}

} // namespace sandbox
