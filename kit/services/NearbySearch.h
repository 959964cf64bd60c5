#pragma once
// Searches places of a kind around a point through the map search service at
// the setting "mapSearchURL" (HTTPS):
//   GET <mapSearchURL>?keyword=<k>&lat=<d>&lng=<d>&radius=<n>&page=<n>
//   → {"error": 0, "places": [{"name", "latitude", "longitude"}]}
// start() answers at once whether the search was taken on; the result comes
// later, on the main thread, to whoever is the delegate then.

#include "NearbySearchDelegate.h"
#include "NearbySearchTypes.h"

#include <QUrl>
#include <memory>

namespace kit {

class NearbySearch {
public:
    NearbySearch();    // main thread
    ~NearbySearch();   // main thread; results still on their way are dropped
    NearbySearch(const NearbySearch&) = delete;
    NearbySearch& operator=(const NearbySearch&) = delete;

    // Not owned. Results go to the delegate that was set when their search
    // started: clearing or changing it drops the results still on their way,
    // and so does a newer search taken on by start().
    void setDelegate(NearbySearchDelegate* delegate);
    NearbySearchDelegate* delegate() const;

    // Callable from any thread. Refused when the keyword is empty, no service
    // address is set, or a test asked to refuse.
    bool start(const NearbySearchOption& option);

    static QUrl requestUrl(const QUrl& service, const NearbySearchOption& option);
    // Reads the service's answer.
    static NearbySearchResult parseAnswer(const QVariant& json);

    // Tests: the next `count` starts are refused.
    static void refuseNextStarts(int count);
    static void resetForTesting();

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace kit
