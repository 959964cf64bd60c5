#pragma once
// The shared remote image loader: fetches http(s) pictures through an
// HttpSession, decodes them on a worker and keeps them in memory (up to
// maximumCachedBytes of pixels, the least recently used leaving first), so
// an address is fetched once while it stays cached; callers asking for an
// address already on its way share that fetch.

#include "kit/foundation/Lifetime.h"
#include "kit/foundation/RemoteImageLoader.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <memory>

namespace kit {

class HttpSession;

class HttpImageLoader : public RemoteImageLoader {
public:
    HttpImageLoader();
    ~HttpImageLoader() override;

    // Any other scheme, an unreadable body or a failed request gives a null
    // image (not cached, so a later call tries again). May be called from any
    // thread; `done` runs on the main queue.
    void load(const QUrl& url, std::function<void(const QImage&)> done) override;
    QImage cached(const QUrl& url) const override;
    void clearCache();

    static constexpr qint64 maximumImageBytes = 10 * 1024 * 1024;
    static constexpr qint64 maximumCachedBytes = 16 * 1024 * 1024;

private:
    void loadOnMain(const QUrl& url, std::function<void(const QImage&)> done);
    // Caches a decoded picture and answers everyone waiting for it.
    void deliver(const QString& key, const QImage& image);

    std::unique_ptr<HttpSession> m_session;
    mutable QCache<QString, QImage> m_cache;
    QHash<QString, QList<std::function<void(const QImage&)>>> m_waiting;
    Lifetime m_lifetime;   // completions check it
};

// Makes the process's HttpImageLoader the shared RemoteImageLoader (once;
// later calls do nothing). Called by the app at start, on the main thread.
void installRemoteImageLoader();

} // namespace kit
