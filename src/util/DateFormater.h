#pragma once
// Dates as text through one formatter shared by the whole application (the
// device's locale and time zone), and a one-second countdown that reports to
// a target.

#include <QDateTime>
#include <QString>
#include <memory>

namespace kit {
class DateFormatter;
}

namespace util {

// What a countdown reports to; both calls come on the main queue.
class CutDownTarget {
public:
    virtual ~CutDownTarget() = default;
    virtual void refreshView(int secondsModulo60) { (void)secondsModulo60; }
    virtual void finishTimer() {}
};

class DateFormater {
public:
    // The shared formatter, created once.
    static kit::DateFormatter& getSingleton();
    // The date in `format` through the shared formatter, which keeps the
    // format afterwards. The instant is formatted once in the device's zone.
    static QString getTimeWithFormaterString(const QDateTime& date, const QString& format);
    // Reports `count` mod 60, (count - 1) mod 60, ..., 1 a second apart,
    // starting at once, then finishTimer `count` seconds after the start. The
    // target is held weakly: once it is gone it is called no more.
    static void cutDownWithTimes(int count, const std::weak_ptr<CutDownTarget>& target);
};

} // namespace util
