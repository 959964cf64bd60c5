#include "PushSession.h"

#include "session/UserCenter.h"

#include <mutex>

namespace {

std::mutex g_mutex;
PushSession::Provider& provider() {
    static PushSession::Provider p;
    return p;
}

// The signed-in account's token and its loaded profile's user id.
PushSession::Info fromUserCenter() {
    auto& center = session::UserCenter::shareCenter();
    PushSession::Info info;
    info.isLogined = center.isLogined();
    info.authToken = center.authToken();
    if (auto profile = center.profile()) info.userId = profile->userId;
    return info;
}

} // namespace

PushSession::Info PushSession::current() {
    Provider p;
    {
        std::lock_guard lock(g_mutex);
        p = provider();
    }
    return p ? p() : fromUserCenter();
}

void PushSession::setProvider(Provider p) {
    std::lock_guard lock(g_mutex);
    provider() = std::move(p);
}
