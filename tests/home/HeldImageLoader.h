#pragma once
// A picture source for screen tests: holds every request until the test
// answers it, and puts the loader it replaced back when it goes.

#include "kit/foundation/RemoteImageLoader.h"

#include <QList>
#include <functional>
#include <utility>

class HeldImageLoader : public kit::RemoteImageLoader {
public:
    HeldImageLoader() : m_previous(kit::RemoteImageLoader::shared()) { kit::RemoteImageLoader::setShared(this); }
    ~HeldImageLoader() override { kit::RemoteImageLoader::setShared(m_previous); }
    void load(const QUrl& url, std::function<void(const QImage&)> done) override { requests.append({url, std::move(done)}); }
    QImage cached(const QUrl&) const override { return {}; }
    QList<std::pair<QUrl, std::function<void(const QImage&)>>> requests;

private:
    kit::RemoteImageLoader* m_previous;
};
