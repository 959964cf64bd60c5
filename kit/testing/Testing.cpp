#include "Testing.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <vector>

namespace kit::test {

void advance(double seconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    kit::SerialQueue::waitAllIdle();
    kit::Scheduler::instance().advance(seconds);
    kit::SerialQueue::waitAllIdle();
    kit::Scheduler::instance().drainMain();
}

void drainMain() { kit::Scheduler::instance().drainMain(); }

void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    kit::SerialQueue::waitAllIdle();
    kit::Scheduler::instance().drainMain();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& done, int realMs) {
    QElapsedTimer t;
    t.start();
    // Sleep until the next event, at most 5 ms: the condition may also turn
    // on work of another thread that posts nothing here. (processEvents with
    // a time limit never waits: it would spin a core for the whole wait.)
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (true) {
        settle();
        if (done()) return true;
        if (t.elapsed() > realMs) return false;
        wake.start(5);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
} // namespace

void addPerTestReset(std::function<void()> fn) { resets().push_back(std::move(fn)); }

void runPerTestResets() {
    for (auto& fn : resets()) fn();
}

} // namespace kit::test
