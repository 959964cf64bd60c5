#pragma once
// Receives the results of a NearbySearch, on the main thread.

#include "NearbySearchTypes.h"

namespace kit {

class NearbySearch;

class NearbySearchDelegate {
public:
    virtual ~NearbySearchDelegate() = default;
    virtual void nearbySearchDidFinish(NearbySearch& search, const NearbySearchResult& result) = 0;
};

} // namespace kit
