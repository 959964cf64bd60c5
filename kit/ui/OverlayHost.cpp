/*
 * Picks the window that an overlay is placed on, trying the candidates from the most specific to
 * the least.
 */
#include "OverlayHost.h"

#include "View.h"
#include "Window.h"

#include <QApplication>

namespace kit {

QWidget* OverlayHost::hostFor(QWidget* hint) {
    if (hint) return hint->window();
    if (Window* key = Window::keyWindow(); key && key->isVisible()) return key;
    if (QWidget* active = QApplication::activeWindow()) {
        // An active window that is itself marked as an overlay is passed over, and the search goes
        // on among the top-level views.
        if (!active->property("kitOverlay").toBool()) return active;
    }
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->property("kitOverlay").toBool() || !qobject_cast<View*>(w)) continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        found = w;   // the later-created window wins
    }
    return found;
}

} // namespace kit
