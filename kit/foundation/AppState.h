#pragma once
// The app's process-wide state (its singletons and shared hooks) put back as
// a fresh start has it, in one call. Each owner registers how to drop its
// state once, where the state is first made:
//
//     UserCenter& UserCenter::shareCenter() {
//         static const bool registered =
//             kit::registerStateReset(kit::StateLayer::Session, "user centre", &UserCenter::resetShared);
//         ...
//
// resetAppState() runs the registered resets layer by layer, from the top
// (screens) down to the hooks, so that what goes first may still use what is
// below it while it ends; within a layer in the order of registration. Tests
// run it around every test; a reset must be cheap and safe when the state was
// never made again since the last reset.

#include <functional>

namespace kit {

enum class StateLayer {
    Screens,    // router, screens, alerts and progress views
    Features,   // push client and store, checkers
    Session,    // signed-in user, booking selection, flags
    Network,    // back-end clients
    Hooks,      // meeting points filled at start-up
};

// Always returns true (for a one-time static initialiser).
bool registerStateReset(StateLayer layer, const char* name, std::function<void()> reset);
// Down to and including `downTo` (a restart in the middle of a test keeps
// the hooks the test put in by stopping at Network).
void resetAppState(StateLayer downTo = StateLayer::Hooks);

} // namespace kit
