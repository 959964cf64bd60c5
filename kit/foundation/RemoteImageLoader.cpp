#include "RemoteImageLoader.h"

#include <atomic>

namespace kit {

namespace {
std::atomic<RemoteImageLoader*> g_loader{nullptr};
}

RemoteImageLoader* RemoteImageLoader::shared() { return g_loader.load(); }
void RemoteImageLoader::setShared(RemoteImageLoader* loader) { g_loader.store(loader); }

} // namespace kit
