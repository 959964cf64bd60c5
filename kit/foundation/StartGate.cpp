/*
 * Holds callbacks in a mutex-guarded list while the gate is closed. open() takes the list and runs
 * it on the calling thread; with the gate open, afterFirstFrame() calls straight through.
 */
#include "StartGate.h"

#include "AppState.h"
#include "Clock.h"

#include <mutex>
#include <vector>

namespace kit::startgate {

namespace {
std::mutex g_mutex;
bool g_open = true;
std::vector<std::function<void()>> g_waiting;

const bool g_registered = registerStateReset(StateLayer::Hooks, "start gate", [] { open(); });
} // namespace

void close() {
    (void)g_registered;
    std::lock_guard lock(g_mutex);
    g_open = false;
}

void open() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(g_mutex);
        g_open = true;
        waiting.swap(g_waiting);
    }
    // Runs with the mutex released, so a callback may call back into the gate without deadlocking.
    for (auto& fn : waiting) fn();
}

bool isOpen() {
    std::lock_guard lock(g_mutex);
    return g_open;
}

void afterFirstFrame(std::function<void()> fn) {
    {
        std::lock_guard lock(g_mutex);
        if (!g_open) {
            g_waiting.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

} // namespace kit::startgate
