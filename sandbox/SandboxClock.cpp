/*
 * Adds an offset to the system clock: startAt() sets it, advance() adds to it and reset() returns
 * it to its start value.
 */
#include "SandboxClock.h"

#include <QTimeZone>
#include <cmath>

namespace sandbox {

qint64 SandboxClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch() + m_offsetMs; }

QDateTime SandboxClock::now() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs(), QTimeZone(8 * 3600));
}

void SandboxClock::advance(double seconds) {
    // NaN and infinity have no integer value, so they are ignored.
    if (std::isfinite(seconds)) m_offsetMs += qint64(std::llround(seconds * 1000.0));
}

void SandboxClock::startAt(const QTime& timeOfDay) {
    if (!timeOfDay.isValid()) return;
    const qint64 real = QDateTime::currentMSecsSinceEpoch();
    // Asked for 09:00 when it is 14:00 in UTC+8, the offset is minus five hours.
    m_startOffsetMs = onHospitalDay(real, timeOfDay) - real;
    m_offsetMs = m_startOffsetMs;
}

qint64 SandboxClock::onHospitalDay(qint64 ms, const QTime& timeOfDay) {
    const QTimeZone zone(8 * 3600);
    return QDateTime(QDateTime::fromMSecsSinceEpoch(ms, zone).date(), timeOfDay, zone).toMSecsSinceEpoch();
}

} // namespace sandbox
