#pragma once
// The nearby page's search worker: one search at a time, in the order they
// were asked for, on a serial queue of its own. A search hands its option to
// the kit's start up to 10 times, pausing 3 s on the kit clock after each
// refused attempt (the tenth too), and then reports on the main thread
// whether an attempt was accepted.
//
// stop() drops the searches still waiting and ends the one under way at its
// next step; no report comes from a stopped search.

#include "kit/services/NearbySearchTypes.h"

#include <functional>
#include <memory>

namespace kit {
class SerialQueue;
}

namespace home {

class NearbySearchWorker {
public:
    static constexpr int kAttempts = 10;
    static constexpr double kPause = 3.0;   // seconds after a refused attempt

    // Any thread: hands the option to the search service; true when taken on.
    using Start = std::function<bool(const kit::NearbySearchOption&)>;
    // Main thread: whether an attempt was accepted.
    using Report = std::function<void(bool accepted)>;

    explicit NearbySearchWorker(Start start);
    ~NearbySearchWorker();   // stops, then waits for the queue (main thread)
    NearbySearchWorker(const NearbySearchWorker&) = delete;
    NearbySearchWorker& operator=(const NearbySearchWorker&) = delete;

    // Main thread. Queues a search behind those asked for before.
    void search(const kit::NearbySearchOption& option, Report report);
    // Main thread. Drops the searches that have not started.
    void cancelWaiting();
    // Main thread. Drops every search, the running one included.
    void stop();

    // Searches waiting or under way.
    int pendingCount() const;

    struct State;

private:
    std::shared_ptr<State> d;
    std::unique_ptr<kit::SerialQueue> m_queue;   // made with the first search
};

} // namespace home
