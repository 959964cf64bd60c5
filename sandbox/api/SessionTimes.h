#pragma once
// When a clinic session is over on the sandbox clock. Sessions are half-days
// of the hospital's today and the next days (day_offset from the clock's
// today): a morning ends at 11:30, an afternoon at 16:30; each of a
// session's time sections ("HH:mm-HH:mm") ends at its own end. An over
// session can no longer be booked or paid for; the schedule lists show it as
// closed (status 0).

#include "sandbox/SandboxClock.h"

#include <QString>
#include <QTime>

namespace sandbox {

constexpr int kSessionClosed = 0;   // schedule status: booking closed

inline bool isMorning(const QString& apm) { return apm == QStringLiteral("上午"); }

inline QTime sessionEnd(const QString& apm) { return isMorning(apm) ? QTime(11, 30) : QTime(16, 30); }

// Over when its day has passed, or it is today's and its end has come.
inline bool sessionIsOver(const SandboxClock& clock, int dayOffset, const QString& apm) {
    return dayOffset < 0 || (dayOffset == 0 && clock.now().time() >= sessionEnd(apm));
}

// A time section "HH:mm-HH:mm" of a session: over once its end has come.
inline bool sectionIsOver(const SandboxClock& clock, int dayOffset, const QString& range) {
    if (dayOffset != 0) return dayOffset < 0;
    const QTime end = QTime::fromString(range.section(QLatin1Char('-'), 1, 1).trimmed(), QStringLiteral("HH:mm"));
    return end.isValid() && clock.now().time() >= end;
}

// An SQL condition, true for the sessions of table alias `alias` that are
// not over now; made of fixed texts only.
inline QString sessionNotOverSql(const SandboxClock& clock, const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const QTime now = clock.now().time();
    QString over = QStringLiteral("%1day_offset < 0").arg(a);
    if (now >= sessionEnd(QStringLiteral("下午"))) over += QStringLiteral(" OR %1day_offset = 0").arg(a);
    else if (now >= sessionEnd(QStringLiteral("上午"))) over += QStringLiteral(" OR (%1day_offset = 0 AND %1apm = '上午')").arg(a);
    return QStringLiteral("NOT (%1)").arg(over);
}

} // namespace sandbox
