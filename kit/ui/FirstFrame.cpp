#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {
class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The paint and the flush to the screen finish in this turn of
            // the event loop; the process ends at the next.
            QTimer::singleShot(0, [] { stampFrameAndExit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace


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
    window->installEventFilter(new FirstFrameWatcher(window));
}

} // namespace kit
