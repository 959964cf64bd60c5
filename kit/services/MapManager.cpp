#include "MapManager.h"

namespace kit {

MapManager& MapManager::shared() {
    static MapManager manager;
    return manager;
}

bool MapManager::start() {
    ++m_startCount;
    m_started = true;
    return true;
}

void MapManager::resetForTesting() {
    m_started = false;
    m_startCount = 0;
}

} // namespace kit
