/*
 * Keeps one shared hospital record behind a function-local static pointer and copies reply
 * dictionaries into records. The shared record is made on first request and dropped by the state
 * reset, after which the next request builds a fresh one.
 */
#include "Hospital.h"

#include "kit/foundation/AppState.h"

namespace home {

namespace {
// Returns a reference to the pointer itself, so that callers here can fill or empty it. The second
// static registers the reset once, on the first call, however often this runs.
HospitalPtr& sharedHospital() {
    static HospitalPtr shared;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "hospital record", &Hospital::resetShared);
    (void)registered;
    return shared;
}
} // namespace

HospitalPtr Hospital::shareInstance() {
    if (!sharedHospital()) sharedHospital() = std::make_shared<Hospital>();
    return sharedHospital();
}

// Drops just this pointer: code still holding the old record keeps it alive, while the next
// shareInstance() starts with empty fields and needReload() true.
void Hospital::resetShared() { sharedHospital().reset(); }

HospitalPtr Hospital::makeWithDict(const QVariantMap& dict) {
    return net::makeModel<Hospital>(dict);
}

// Merges instead of replacing: a dictionary with just hospitalPhone updates the phone and leaves
// the name as it was. The reload flag is not touched here.
void Hospital::setDic(const QVariantMap& dict) {
    net::copyPresent(dict, "hospitalId", hospitalId);
    net::copyPresent(dict, "hospitalIntroduction", hospitalIntroduction);
    net::copyPresent(dict, "hospitalAddress", hospitalAddress);
    net::copyPresent(dict, "hospitalLongitude", hospitalLongitude);
    net::copyPresent(dict, "hospitalLatitude", hospitalLatitude);
    net::copyPresent(dict, "hospitalName", hospitalName);
    net::copyPresent(dict, "hospitalPhone", hospitalPhone);
    net::copyPresent(dict, "hospitalLevel", hospitalLevel);
    net::copyPresent(dict, "hospitalPhoto", hospitalPhoto);
    net::copyPresent(dict, "hospitalRule", hospitalRule);
    net::copyPresent(dict, "hospitalHeadBgPic", hospitalHeadBgPic);
    net::copyPresent(dict, "reserveOpenTime", reserveOpenTime);
}

} // namespace home
