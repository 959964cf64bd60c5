/*
 * Passes the test resets on to kit::resetAppState and, however many suites ask, registers the full
 * one once per process.
 */
#include "AppReset.h"

#include "kit/foundation/AppState.h"
#include "kit/testing/Testing.h"

namespace apptest {

void resetSingletons() { kit::resetAppState(kit::StateLayer::Network); }

void resetApp() { kit::resetAppState(); }

void installAppResets() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    kit::test::addPerTestReset(resetApp);
}

} // namespace apptest
