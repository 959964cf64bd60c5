#pragma once
// Facts of the (simulated) phone: its main screen and its system.
//
// Screen: 320 x 568 points at scale 2; content starts 64 points down (below
// the status and navigation bars). Tests may switch the screen height.
// System: the version text is the setting "systemVersion" (default "8.0"),
// the machine identifier the setting "machine"; Settings::set overrides both.

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kit {

class Device {
public:
    static QSizeF screenSize();          // points
    static QRectF screenBounds();        // (0, 0, width, height)
    static double screenWidth();
    static double screenHeight();
    static double screenScale();         // 2
    static double contentTop();          // 64

    // Tests: another screen height (e.g. 480); a value <= 0 restores 568.
    static void setScreenHeight(double height);
    static void reset();                 // screen back to 320 x 568

    static QString systemVersion();      // e.g. "8.0"
    static int systemVersionInt();       // integer reading: "8.1" -> 8
    static double systemVersionFloat();  // leading decimal number: "8.1" -> 8.1
    static QString machine();            // e.g. "iPhone6,2"; empty when unset
};

} // namespace kit
