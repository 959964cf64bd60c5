/*
 * Keeps one thread with an event loop, created on first use, and runs posted closures on it in
 * order, through a context object that lives there.
 */
#include "NetworkThread.h"

#include <QMetaObject>
#include <QThread>
#include <mutex>

namespace kit {

namespace {

struct Holder {
    QThread thread;
    QObject* context = nullptr;

    Holder() {
        thread.setObjectName(QStringLiteral("kit.network"));
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }
    ~Holder() {
        thread.quit();
        thread.wait();
    }
};

Holder& holder() {
    static Holder h;
    return h;
}

} // namespace

QObject* NetworkThread::context() { return holder().context; }

void NetworkThread::post(std::function<void()> fn) {
    // Queued even when the caller is already on the network thread, so `fn` never runs inside
    // post().
    QMetaObject::invokeMethod(context(), [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

bool NetworkThread::isCurrent() { return QThread::currentThread() == &holder().thread; }

} // namespace kit
