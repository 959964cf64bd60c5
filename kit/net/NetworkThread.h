#pragma once
// The thread, with a Qt event loop, on which kit's sockets live.

#include <QObject>
#include <functional>

namespace kit {

class NetworkThread {
public:
    // Runs `fn` on the network thread, after what was posted before it.
    static void post(std::function<void()> fn);
    // An object living on the network thread (parent for its sockets).
    static QObject* context();
    static bool isCurrent();
};

} // namespace kit
