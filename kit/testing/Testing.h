#pragma once
// What tests need to drive the app without waiting: the manual clock, a
// per-test data directory, and a way to wait for real I/O.

#include <functional>

namespace kit::test {

// Moves the manual clock forward, running everything due (main queue work,
// timers, timers aimed at serial queues) in order.
void advance(double seconds);
// Runs main-queue work that is ready now.
void drainMain();
// Processes Qt events and ready main-queue work (and waits for serial queues
// to go idle) until `done` holds or `realMs` of real time pass. For real
// sockets and processes only; app delays are moved with advance().
bool waitUntil(const std::function<bool()>& done, int realMs = 10000);
// Processes pending Qt events and ready main-queue work once, without waiting.
void settle();

// Called before every test (after the standard reset) by the test main, for
// test-only state (fixtures' statics, kit services a suite configures). The
// app's own singletons register with kit::registerStateReset where they are
// made; the test main runs those around every test.
void addPerTestReset(std::function<void()> fn);
void runPerTestResets();

} // namespace kit::test
