// The app's executable, closed by its user while the launch's work is under
// way: it launches exactly as the app does (the same application main and
// launch options) and, a given number of milliseconds after its window's
// first frame, closes every window, so the event loop ends and the process
// tears down the way a person's close makes it. The back-end it talks to
// comes from the PATIENTAPP_* environment.
//
//   launch_quit_probe MILLISECONDS [--returning]
//
// With --returning the app starts as for a returning user (no guide: the home
// page and its requests at once).
// Exits with the app's own status (0) when it ended cleanly; 3 when no frame
// was drawn in time; 4 when a thread Qt runs network connections on (TLS
// handshakes included) was still there after the application object had
// gone: such a thread goes on into the process's exit, past the TLS
// library's clean-up, and crashes it now and then.

#include "AppLaunch.h"
#include "app/AppGuider.h"
#include "session/FlagManager.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class CloseAfterFirstFrame : public QObject {
public:
    explicit CloseAfterFirstFrame(int delayMs) : QObject(qApp), m_delayMs(delayMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QTimer::singleShot(m_delayMs, qApp, [] { QApplication::closeAllWindows(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_delayMs;
    bool m_seen = false;
};

// Threads of this process that run network connections for Qt.
int networkThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccess")) ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int delayMs = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool returning = argc > 2 && std::strcmp(argv[2], "--returning") == 0;
    kit::ApplicationMainOptions options = appLaunchOptions();
    options.makeDelegate = [make = std::move(options.makeDelegate), delayMs, returning] {
        if (returning) session::FlagManager::setDiskFlag(false, app::AppGuider::firstOpenFlagKey());
        qApp->installEventFilter(new CloseAfterFirstFrame(delayMs));
        // No frame at all: end, and say so.
        QTimer::singleShot(20000, qApp, [] { std::_Exit(3); });
        return make();
    };
    const int status = kit::applicationMain(argc, argv, std::move(options));
    // A thread that was joined can still be listed for a moment while the
    // system takes it down; one that was never told to end stays.
    for (int i = 0; i < 200 && networkThreads() > 0; ++i) QThread::msleep(10);
    if (const int left = networkThreads()) {
        std::fprintf(stderr, "%d network connection thread(s) outlived the application\n", left);
        return 4;
    }
    return status;
}
