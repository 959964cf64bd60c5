#pragma once
// The map kit's manager: started once when the app launches, before any map
// view or nearby search is made, with the app's general delegate, which hears
// the kit's network state and permission state. Starting again does nothing.
//
// Starting costs the first frame nothing: the manager takes its delegate and
// does its work once the app's first frame is on screen (kit/foundation/
// StartGate.h), on the main thread, with no thread of its own. It then
// reports both states once, and the network state again each time it
// changes (main thread).

#include <memory>

namespace kit {

class MapGeneralDelegate {
public:
    virtual ~MapGeneralDelegate() = default;
    // MapManager::NoError, or MapManager::NetworkError while the network
    // cannot be reached.
    virtual void onGetNetworkState(int error) { (void)error; }
    // MapManager::NoError, or MapManager::PermissionError when the kit may
    // not be used here (no search service is set up).
    virtual void onGetPermissionState(int error) { (void)error; }
};

class MapManager {
public:
    enum : int { Unknown = -1, NoError = 0, NetworkError = 2, PermissionError = 300 };

    static MapManager& shared();
    ~MapManager();

    // Starts the kit with `delegate` (not owned) as its general delegate. The
    // stand-in needs no key: true, also when it had started already (the
    // delegate given first stays).
    bool start(MapGeneralDelegate* delegate = nullptr);
    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }
    MapGeneralDelegate* generalDelegate() const { return m_delegate; }
    // Forgets `delegate` if it is the general delegate (it is going away).
    void clearDelegate(MapGeneralDelegate* delegate);
    // The states last reported; Unknown before the first report.
    int networkState() const { return m_networkState; }
    int permissionState() const { return m_permissionState; }

    void resetForTesting();

private:
    MapManager() = default;
    void startAfterFirstFrame(unsigned generation);
    void reportNetwork(int state);

    bool m_started = false;
    int m_startCount = 0;
    unsigned m_generation = 0;   // one per reset; work of an earlier start does nothing
    MapGeneralDelegate* m_delegate = nullptr;
    int m_networkState = Unknown;
    int m_permissionState = Unknown;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace kit
