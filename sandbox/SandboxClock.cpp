#include "SandboxClock.h"

#include <QTimeZone>
#include <cmath>

namespace sandbox {

qint64 SandboxClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch() + m_offsetMs; }

QDateTime SandboxClock::now() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs(), QTimeZone(8 * 3600));
}

void SandboxClock::advance(double seconds) {
    if (std::isfinite(seconds)) m_offsetMs += qint64(std::llround(seconds * 1000.0));
}

void SandboxClock::startAt(const QTime& timeOfDay) {
    if (!timeOfDay.isValid()) return;
    const qint64 real = QDateTime::currentMSecsSinceEpoch();
    const QTimeZone zone(8 * 3600);
    const QDate today = QDateTime::fromMSecsSinceEpoch(real, zone).date();
    m_startOffsetMs = QDateTime(today, timeOfDay, zone).toMSecsSinceEpoch() - real;
    m_offsetMs = m_startOffsetMs;
}

} // namespace sandbox
