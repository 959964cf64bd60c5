#pragma once
// Puts every singleton of the app back to its first state before each test
// (through kit::test::addPerTestReset), so no test sees another's router,
// session, clients, flags, progress view or alerts, even after a failure.

namespace apptest {

// Registers the app's resets with the test main; the second call does nothing.
void installAppResets();
// Runs them now: every singleton, then the hooks between the core's parts
// back to what the app fills in.
void resetApp();
// Only the singletons (a restart of the app in the middle of a test keeps
// the hooks the test put in).
void resetSingletons();

} // namespace apptest
