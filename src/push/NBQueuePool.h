#pragma once
// Serial queues of the push client, one per label, made on first use and kept
// for the life of the process. Streams and modules come and go with every
// connection; their queues stay, so a queue is never torn down from its own
// work.

#include "kit/foundation/DispatchQueue.h"

#include <QString>

class NBQueuePool {
public:
    static kit::SerialQueue& queue(const QString& label);
};
