#pragma once
// A row (or item) in a section.

#include <QHashFunctions>
#include <compare>

namespace kit {

struct IndexPath {
    int section = 0;
    int row = 0;
    int item() const { return row; }
    bool isValid() const { return section >= 0 && row >= 0; }
    auto operator<=>(const IndexPath&) const = default;
};

inline size_t qHash(const IndexPath& ip, size_t seed = 0) {
    return ::qHash((quint64(quint32(ip.section)) << 32) | quint32(ip.row), seed);
}

} // namespace kit
