#pragma once
// Where system overlays (alerts, action sheets) go: over everything in the
// app's top-level window.

#include <QWidget>

namespace kit {

class OverlayHost {
public:
    // The window over which to show: `hint`'s window when given, else the
    // key window, else the active window, else the visible top-level kit view
    // shown last, else nullptr (the overlay then is a window of its own).
    static QWidget* hostFor(QWidget* hint = nullptr);
};

} // namespace kit
