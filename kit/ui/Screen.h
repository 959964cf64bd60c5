#pragma once
// The main screen's facts: bounds in points (320 x 568 unless a test
// changes them) and scale (2 pixels a point).

#include <QRectF>

namespace kit {

class Screen {
public:
    static QRectF bounds();
    static double scale() { return 2.0; }
    // Tests may switch the screen (an invalid size restores the default).
    static void setSizeForTesting(const QSizeF& size);
    // Height of the status area and of a navigation bar below it.
    static constexpr double statusBarHeight() { return 20.0; }
};

} // namespace kit
