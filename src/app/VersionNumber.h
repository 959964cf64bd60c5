#pragma once
// Version texts compared by their dot-separated numbers: "2.10" is newer
// than "2.9", "2.1" equals "2.1.0", a missing text reads as 0.

#include <QString>

namespace app {

class VersionNumber {
public:
    // Negative when a is older than b, 0 when equal, positive when newer.
    static int compare(const QString& a, const QString& b);
};

} // namespace app
