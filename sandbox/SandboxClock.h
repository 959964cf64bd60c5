#pragma once
// The back-end's own time: the real clock plus whatever tests have added
// through the control port. Expiries and waiting periods read it.

#include <QDateTime>
#include <QTime>

namespace sandbox {

class SandboxClock {
public:
    qint64 nowMs() const;
    qint64 nowSeconds() const { return nowMs() / 1000; }
    QDateTime now() const;   // in the hospital's zone (UTC+8)
    void advance(double seconds);
    // What has been added through advance() since the start (or the last reset).
    qint64 offsetMs() const { return m_offsetMs - m_startOffsetMs; }
    // The clock reads `timeOfDay` of the hospital's today now; a reset goes
    // back to that start (tests run at one time of day whenever they run).
    void startAt(const QTime& timeOfDay);
    void reset() { m_offsetMs = m_startOffsetMs; }
    // `timeOfDay` of the hospital's day (UTC+8) that `ms` falls on, in ms
    // (midnight: the day's start).
    static qint64 onHospitalDay(qint64 ms, const QTime& timeOfDay = QTime(0, 0));

private:
    qint64 m_offsetMs = 0;
    qint64 m_startOffsetMs = 0;
};

} // namespace sandbox
