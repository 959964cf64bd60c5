#pragma once
// The map kit's manager: started once when the app launches, before any map
// view or nearby search is made. Starting again does nothing.

namespace kit {

class MapManager {
public:
    static MapManager& shared();
    // True once started (the stand-in needs no key and always starts).
    bool start();
    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }
    void resetForTesting();

private:
    bool m_started = false;
    int m_startCount = 0;
};

} // namespace kit
