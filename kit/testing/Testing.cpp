#include "Testing.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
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
    while (true) {
        settle();
        if (done()) return true;
        if (t.elapsed() > realMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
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
