#include "MapManager.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/StartGate.h"
#include "kit/net/Reachability.h"

#include <QUrl>

namespace kit {

struct MapManager::Watch {
    Reachability reachability;
};

namespace {
// The kit may search only where its service is set up (an http(s) address
// with a host); that is what its permission check answers.
int permissionNow() {
    const QUrl service(Settings::string(QStringLiteral("mapSearchURL")).trimmed());
    const QString scheme = service.scheme().toLower();
    const bool usable = service.isValid() && !service.host().isEmpty()
                        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    return usable ? MapManager::NoError : MapManager::PermissionError;
}

int networkStateOf(Reachability::Status status) {
    return status == Reachability::NotReachable ? MapManager::NetworkError : MapManager::NoError;
}
} // namespace

MapManager& MapManager::shared() {
    static MapManager manager;
    static const bool registered = registerStateReset(StateLayer::Features, "map manager",
                                                      [] { manager.resetForTesting(); });
    (void)registered;
    return manager;
}

MapManager::~MapManager() = default;

bool MapManager::start(MapGeneralDelegate* delegate) {
    ++m_startCount;
    if (m_started) return true;
    m_started = true;
    m_delegate = delegate;
    const unsigned generation = m_generation;
    // What the kit checks waits for the first frame.
    startgate::afterFirstFrame([this, generation] { startAfterFirstFrame(generation); });
    return true;
}

void MapManager::startAfterFirstFrame(unsigned generation) {
    if (generation != m_generation || m_watch) return;
    m_watch = std::make_unique<Watch>();
    m_watch->reachability.setStatusHandler([this, generation](Reachability::Status status) {
        if (generation == m_generation) reportNetwork(networkStateOf(status));
    });
    m_permissionState = permissionNow();
    if (m_delegate) m_delegate->onGetPermissionState(m_permissionState);
    // The monitor reports the state now, then each change, on the main thread.
    m_watch->reachability.start();
}

void MapManager::reportNetwork(int state) {
    if (state == m_networkState) return;
    m_networkState = state;
    if (m_delegate) m_delegate->onGetNetworkState(state);
}

void MapManager::clearDelegate(MapGeneralDelegate* delegate) {
    if (m_delegate == delegate) m_delegate = nullptr;
}

void MapManager::resetForTesting() {
    ++m_generation;
    m_watch.reset();
    m_started = false;
    m_startCount = 0;
    m_delegate = nullptr;
    m_networkState = Unknown;
    m_permissionState = Unknown;
}

} // namespace kit
