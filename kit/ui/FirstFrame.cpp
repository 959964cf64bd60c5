#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {
// Watches every paint of the application (the filter installed last sees an
// event first) until one is of the window or a view in it.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> then)
        : QObject(window), m_window(window), m_then(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_then && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            // The paint and the flush to the screen finish in this turn of
            // the event loop; `then` runs at the next.
            QTimer::singleShot(0, std::exchange(m_then, nullptr));
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
};
} // namespace

void afterFirstPaint(QWidget* window, std::function<void()> then) {
    if (!window || !then || !QCoreApplication::instance()) return;
    new FirstPaintWatcher(window, std::move(then));
}

void stampFrameAndExit() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("KIT_FIRST_FRAME_STAMP_FILE"); path && *path) {
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%lld\n",
                                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::write(fd, text, size_t(n)) != n) ::unlink(path);   // a partial stamp is no stamp
            ::close(fd);
        }
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void exitAfterFirstFrameIfAsked(QWidget* window) {
    if (!window || qEnvironmentVariableIsEmpty("KIT_EXIT_AFTER_FIRST_FRAME")) return;
    afterFirstPaint(window, [] { stampFrameAndExit(); });
}

} // namespace kit
