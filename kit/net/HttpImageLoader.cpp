/*
 * Fetches images over HTTP, with a memory cache in front. load() moves calls from other threads to
 * the main one before they touch the cache or the waiting list. A request for a URL already being
 * fetched joins that fetch's callers, and deliver() answers them all together, with a null image
 * on failure.
 */
#include "HttpImageLoader.h"

#include "HttpSession.h"

#include "kit/foundation/Clock.h"

#include <algorithm>
#include <mutex>

namespace kit {

namespace {
QString keyFor(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
bool isWebAddress(const QUrl& url) {
    QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}
}

HttpImageLoader::HttpImageLoader() : m_session(std::make_unique<HttpSession>()), m_cache(int(maximumCachedBytes / 1024)) {
    m_session->setParsesJson(false);
    // Decoded on a worker as soon as the body is in.
    m_session->setBodyReader([](const QByteArray& body) { return QVariant::fromValue(decodeImageData(body)); });
    m_session->setAcceptedContentTypes({});
    m_session->setMaximumResponseSize(maximumImageBytes);
    m_session->setMaxConcurrentOperations(4);
}

HttpImageLoader::~HttpImageLoader() = default;

void HttpImageLoader::load(const QUrl& url, std::function<void(const QImage&)> done) {
    if (!isMainThread()) {
        kit::async(m_lifetime.guard([this, url, done = std::move(done)]() mutable {
            loadOnMain(url, std::move(done));
        }));
        return;
    }
    loadOnMain(url, std::move(done));
}

void HttpImageLoader::loadOnMain(const QUrl& url, std::function<void(const QImage&)> done) {
    // Calling an empty std::function throws, so a missing callback is replaced by one that does
    // nothing.
    if (!done) done = [](const QImage&) {};
    if (!isWebAddress(url)) {
        kit::async([done] { done(QImage()); });
        return;
    }
    const QString key = keyFor(url);
    if (QImage* hit = m_cache.object(key)) {
        // Copied because the cache may drop its entry before the queued callback runs.
        QImage image = *hit;
        kit::async([done, image] { done(image); });
        return;
    }
    auto it = m_waiting.find(key);
    if (it != m_waiting.end()) {
        it->append(std::move(done));
        return;
    }
    m_waiting.insert(key, {std::move(done)});
    m_session->get(url, {}, m_lifetime.guard([this, key](const HttpResult& r) {
        deliver(key, r.ok() ? r.value.value<QImage>() : QImage());
    }));
}

void HttpImageLoader::deliver(const QString& key, const QImage& image) {
    if (!image.isNull()) {
        // Costs are in units of 1024 bytes, like the limit set in the constructor. A 100 by 100
        // image at 4 bytes a pixel costs 40000 / 1024 = 39; the floor of 1 keeps tiny images from
        // costing nothing.
        qsizetype kb = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        // QCache owns the copy and deletes it at once if it exceeds the whole limit, so the
        // callers get image and not the entry.
        m_cache.insert(key, new QImage(image), kb);
    }
    // Taken out before the callbacks run, so one that loads the same URL again does not append to
    // the list being walked.
    const auto callers = m_waiting.take(key);
    for (const auto& fn : callers) fn(image);
}

QImage HttpImageLoader::cached(const QUrl& url) const {
    // QCache is not thread-safe, and even a lookup reorders its entries, so other threads get a
    // miss.
    if (!isMainThread()) return {};
    QImage* hit = m_cache.object(keyFor(url));
    return hit ? *hit : QImage();
}

void HttpImageLoader::clearCache() { m_cache.clear(); }

void installRemoteImageLoader() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives as long as the process: views may ask it up to the end.
        RemoteImageLoader::setShared(new HttpImageLoader);
    });
}

} // namespace kit
