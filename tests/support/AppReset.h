#pragma once
// Puts the app back to its first state: every singleton and hook registered
// with kit::registerStateReset (the test main also does this around each test).

namespace apptest {

// Registers resetApp with the test main's per-test resets; the second call does nothing.
void installAppResets();
// Every singleton, then the hooks between the core's parts back to what the
// app fills in.
void resetApp();
// Only the singletons (a restart of the app in the middle of a test keeps
// the hooks the test put in).
void resetSingletons();

} // namespace apptest
