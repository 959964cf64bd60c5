/*
 * Checks a shared date formatter that renders an instant in whichever time zone is current, and a
 * countdown that reports once a second to a target object. Both depend on process-wide state: the
 * current zone, and a scheduler clock that the tests step with drainMain and advance. The recorder
 * notes the scheduler time with each call, so values and timing can be compared exactly.
 */
#include "util/DateFormater.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/testing/Testing.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using util::DateFormater;

TEST(DateFormater, SharedFormatterFollowsTheDeviceZoneAndKeepsTheFormat) {
    EXPECT_EQ(&DateFormater::getSingleton(), &DateFormater::getSingleton());
    const QDateTime instant(QDate(2015, 3, 7), QTime(20, 30), QTimeZone::utc());
    kit::setCurrentTimeZone(QTimeZone("Asia/Shanghai"));
    // 20:30 UTC is 04:30 the next day at UTC+8, so the date has to roll over too.
    EXPECT_EQ(DateFormater::getTimeWithFormaterString(instant, "yyyy-MM-dd HH:mm"), "2015-03-08 04:30");
    EXPECT_EQ(DateFormater::getSingleton().dateFormat(), "yyyy-MM-dd HH:mm");
    kit::setCurrentTimeZone(QTimeZone("America/New_York"));
    // New York is at UTC-5 on this day, which makes it 15:30 on the same date.
    EXPECT_EQ(DateFormater::getTimeWithFormaterString(instant, "yyyy-MM-dd"), "2015-03-07");
    // The zone outlives this test, so it ends on the Shanghai zone.
    kit::setCurrentTimeZone(QTimeZone("Asia/Shanghai"));
}

namespace {
struct Recorder : util::CutDownTarget {
    QList<int> values;
    int finished = 0;
    QList<double> times;
    void refreshView(int v) override {
        values << v;
        times << kit::Scheduler::instance().now();
    }
    void finishTimer() override {
        ++finished;
        times << kit::Scheduler::instance().now();
    }
};
} // namespace

TEST(DateFormater, CountdownTicksEverySecondThenFinishes) {
    auto target = std::make_shared<Recorder>();
    DateFormater::cutDownWithTimes(3, target);
    kit::test::drainMain();
    EXPECT_EQ(target->values, (QList<int>{3}));
    kit::test::advance(5);
    EXPECT_EQ(target->values, (QList<int>{3, 2, 1}));
    EXPECT_EQ(target->finished, 1);
    // Values arrive at 0, 1 and 2 s and the finish at 3 s; the last two of the five seconds add
    // nothing.
    EXPECT_EQ(target->times, (QList<double>{0, 1, 2, 3}));

    auto sixty = std::make_shared<Recorder>();
    DateFormater::cutDownWithTimes(60, sixty);
    kit::test::advance(1.5);
    // A count of 60 is reported as 0, then 59 one second later.
    EXPECT_EQ(sixty->values, (QList<int>{0, 59}));

    // A target gone midway is not called again.
    auto gone = std::make_shared<Recorder>();
    DateFormater::cutDownWithTimes(5, gone);
    kit::test::advance(1);
    // With the owner reset, only this weak reference is left to show whether the countdown kept
    // the target alive.
    std::weak_ptr<Recorder> weak = gone;
    gone.reset();
    kit::test::advance(10);
    EXPECT_TRUE(weak.expired());
}
