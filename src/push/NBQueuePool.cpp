#include "NBQueuePool.h"

#include <QHash>
#include <memory>
#include <mutex>

kit::SerialQueue& NBQueuePool::queue(const QString& label) {
    static std::mutex mutex;
    static QHash<QString, kit::SerialQueue*> queues;
    std::lock_guard lock(mutex);
    auto it = queues.find(label);
    if (it != queues.end()) return **it;
    // Deliberately never destroyed: work may still be queued at exit.
    auto* q = new kit::SerialQueue(label);
    queues.insert(label, q);
    return *q;
}
