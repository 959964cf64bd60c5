#pragma once
// Wrong passwords counted per login id, known or not: the fifth in a row
// locks the id for 15 minutes on the sandbox clock, when even the right
// password is refused. The sign-in and the password change (its "oldPwd")
// count together, so a live token is no way round the lock.

#include <QString>

namespace sandbox {

class Database;

namespace loginlock {

constexpr int kFailuresAllowed = 5;
constexpr qint64 kLockMs = 15 * 60 * 1000;

bool locked(Database& db, const QString& loginId, qint64 nowMs);
// Counts one wrong password; true when it locked the id (the count starts
// again after the lock).
bool countFailure(Database& db, const QString& loginId, qint64 nowMs);
// A right password clears the count.
void clear(Database& db, const QString& loginId);

} // namespace loginlock
} // namespace sandbox
