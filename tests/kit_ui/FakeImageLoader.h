#pragma once
// An in-memory picture source: requests wait until the test answers them.

#include "kit/foundation/RemoteImageLoader.h"

#include <QHash>
#include <QList>
#include <utility>

class FakeImageLoader : public kit::RemoteImageLoader {
public:
    struct Request {
        QUrl url;
        std::function<void(const QImage&)> done;
    };
    FakeImageLoader() { kit::RemoteImageLoader::setShared(this); }
    ~FakeImageLoader() override { kit::RemoteImageLoader::setShared(nullptr); }
    void load(const QUrl& url, std::function<void(const QImage&)> done) override {
        requests.append({url, std::move(done)});
    }
    QImage cached(const QUrl& url) const override { return cache.value(url); }
    // Answers the request at `index` with `image` (null: failure).
    void answer(int index, const QImage& image) {
        auto r = requests.at(index);
        if (!image.isNull()) cache.insert(r.url, image);
        r.done(image);
    }
    QList<Request> requests;
    QHash<QUrl, QImage> cache;
};
