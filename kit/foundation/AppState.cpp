/*
 * Keeps a mutex-guarded list of reset callbacks and runs them ordered by layer. resetAppState()
 * copies the list under the lock and calls the callbacks after releasing it, so a reset may itself
 * register another one without deadlock; that one waits for the next run.
 */
#include "AppState.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit {

namespace {

struct Entry {
    StateLayer layer;
    const char* name;
    std::function<void()> reset;
};

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

} // namespace

bool registerStateReset(StateLayer layer, const char* name, std::function<void()> reset) {
    std::lock_guard lock(mutex());
    entries().push_back({layer, name, std::move(reset)});
    return true;
}

void resetAppState(StateLayer downTo) {
    std::vector<Entry> now;
    {
        std::lock_guard lock(mutex());
        now = entries();
    }
    std::stable_sort(now.begin(), now.end(),
                     [](const Entry& a, const Entry& b) { return int(a.layer) < int(b.layer); });
    for (const Entry& e : now)
        if (e.reset && int(e.layer) <= int(downTo)) e.reset();
}

} // namespace kit
