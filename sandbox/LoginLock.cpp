/*
 * Keeps one row per login id in login_failures: countFailure() raises its counter and sets the end
 * of a lock, locked() compares that end with the caller's clock, and clear() removes both with the
 * row.
 */
#include "LoginLock.h"

#include "Database.h"

namespace sandbox::loginlock {

bool locked(Database& db, const QString& loginId, qint64 nowMs) {
    return db.scalar(QStringLiteral("SELECT locked_until FROM login_failures WHERE login_id = ?"), {loginId}).toLongLong()
           > nowMs;
}

bool countFailure(Database& db, const QString& loginId, qint64 nowMs) {
    db.exec(QStringLiteral("INSERT INTO login_failures (login_id, failures, locked_until) VALUES (?, 1, 0)"
                           " ON CONFLICT (login_id) DO UPDATE SET failures = failures + 1"),
            {loginId});
    // Failures one to four end here, with locked_until untouched.
    if (db.scalar(QStringLiteral("SELECT failures FROM login_failures WHERE login_id = ?"), {loginId}).toInt()
        < kFailuresAllowed)
        return false;
    // Resetting the counter means five more failures are needed for the next lock.
    db.exec(QStringLiteral("UPDATE login_failures SET failures = 0, locked_until = ? WHERE login_id = ?"),
            {nowMs + kLockMs, loginId});
    return true;
}

void clear(Database& db, const QString& loginId) {
    db.exec(QStringLiteral("DELETE FROM login_failures WHERE login_id = ?"), {loginId});
}

} // namespace sandbox::loginlock
