#include "PushSession.h"

#include <mutex>

namespace {

std::mutex g_mutex;
PushSession::Provider& provider() {
    static PushSession::Provider p;
    return p;
}

} // namespace

PushSession::Info PushSession::current() {
    Provider p;
    {
        std::lock_guard lock(g_mutex);
        p = provider();
    }
    return p ? p() : Info{};
}

void PushSession::setProvider(Provider p) {
    std::lock_guard lock(g_mutex);
    provider() = std::move(p);
}
