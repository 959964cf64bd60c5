#include "DateFormater.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"

#include <mutex>

namespace util {

kit::DateFormatter& DateFormater::getSingleton() {
    static kit::DateFormatter* formatter = nullptr;
    static std::once_flag once;
    // No zone or locale of its own: it follows the device's as they change.
    std::call_once(once, [] { formatter = new kit::DateFormatter(); });
    return *formatter;
}

QString DateFormater::getTimeWithFormaterString(const QDateTime& date, const QString& format) {
    kit::DateFormatter& formatter = getSingleton();
    formatter.setDateFormat(format);
    return formatter.stringFromDate(date);
}

namespace {

struct CountDown {
    int counter = 0;
    std::weak_ptr<CutDownTarget> target;
    std::shared_ptr<kit::Timer> timer;

    void tick() {
        if (counter <= 0) {
            if (timer) timer->invalidate();
            timer.reset();   // drops the countdown
            if (auto t = target.lock()) t->finishTimer();
            return;
        }
        if (auto t = target.lock()) t->refreshView(counter % 60);
        --counter;
    }
};

} // namespace

void DateFormater::cutDownWithTimes(int count, const std::weak_ptr<CutDownTarget>& target) {
    auto state = std::make_shared<CountDown>();
    state->counter = count;
    state->target = target;
    // The timer keeps the countdown alive; the countdown keeps the timer
    // until its last tick.
    state->timer = kit::Timer::make(1.0, true, [state](kit::Timer&) { state->tick(); });
    state->timer->start();
    kit::async([state] {
        if (state->timer) state->tick();
    });
}

} // namespace util
