/*
 * Shows or removes one spinner in the app's window, keeping the wanted state apart from the widget
 * itself.
 */
#include "NetworkActivityIndicator.h"

#include "ActivityIndicator.h"
#include "OverlayHost.h"

#include "kit/foundation/AppState.h"

#include <QPointer>

namespace kit {

namespace {
bool g_indicatorVisible = false;
QPointer<ActivityIndicator> g_spinner;
} // namespace

void NetworkActivityIndicator::setVisible(bool visible) {
    // The function-local static registers the reset once, on the first call.
    static const bool registered =
        registerStateReset(StateLayer::Screens, "network activity indicator", [] { setVisible(false); });
    (void)registered;
    // Stored before a window is looked for, so isVisible() answers true even when no host was
    // found and no spinner exists; a later setVisible(true) tries again.
    g_indicatorVisible = visible;
    if (!visible) {
        if (g_spinner) g_spinner->deleteLater();
        g_spinner = nullptr;
        return;
    }
    if (g_spinner) return;
    QWidget* host = OverlayHost::hostFor();
    if (!host) return;
    auto* spinner = new ActivityIndicator(ActivityIndicator::Style::White, host);
    spinner->setObjectName(QStringLiteral("networkActivityIndicator"));
    spinner->setGeometry(6, 3, 14, 14);
    spinner->startAnimating();
    spinner->show();
    spinner->raise();
    g_spinner = spinner;
}

bool NetworkActivityIndicator::isVisible() { return g_indicatorVisible; }

} // namespace kit
