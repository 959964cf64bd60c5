#include "PushSession.h"

#include "session/UserCenter.h"

#include "kit/foundation/Clock.h"

#include <mutex>

namespace {

std::mutex g_mutex;
PushSession::Provider& provider() {
    static PushSession::Provider p;
    return p;
}

// The signed-in account's token and its loaded profile's user id, from the
// session's published state: push queues read it while sign-in and sign-out
// change the session on the main thread.
PushSession::Info fromUserCenter() {
    auto state = session::UserCenter::state();
    if (!state->user && kit::isMainThread()) {
        // Nothing read yet: the first read of the stored record publishes it.
        session::UserCenter::shareCenter().user();
        state = session::UserCenter::state();
    }
    PushSession::Info info;
    info.isLogined = state->isLogined();
    info.authToken = state->authToken();
    if (state->profile) info.userId = state->profile->userId;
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
