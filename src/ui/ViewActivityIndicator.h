#pragma once
// One grey spinner shared by the whole application, placed in the middle of
// whichever view asks for it.

#include <QColor>

namespace kit {
class ActivityIndicator;
class View;
}

namespace ui {

class ViewActivityIndicator {
public:
    // Only for a view larger than the spinner both ways: centres the shared
    // spinner there (tinted when a colour is given) and starts it.
    static void startActivityIndicatorWithColor(kit::View* view, const QColor& color);
    static void startActivityIndicator(kit::View* view);
    // Stops the spinner when it runs inside this view.
    static void stopActivityIndicator(kit::View* view);
    static kit::ActivityIndicator* sharedIndicator();
};

} // namespace ui
