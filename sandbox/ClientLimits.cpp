/*
 * Limits what a client may do within a rolling hour, from rows in client_events. allowed() does
 * not record the request it is asked about: the caller uses count() for that.
 */
#include "ClientLimits.h"

#include "Database.h"

namespace sandbox::clientlimits {

namespace {
constexpr qint64 kHourMs = 60LL * 60 * 1000;
}

bool allowed(Database& db, const QString& client, const QString& kind, int perHour, qint64 nowMs) {
    db.exec(QStringLiteral("DELETE FROM client_events WHERE at <= ?"), {nowMs - kHourMs});
    // With perHour 3, a third request passes (2 counted) and a fourth does not.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM client_events WHERE client = ? AND kind = ? AND at > ?"),
                     {client, kind, nowMs - kHourMs})
               .toInt()
           < perHour;
}

void count(Database& db, const QString& client, const QString& kind, qint64 nowMs) {
    db.exec(QStringLiteral("INSERT INTO client_events (client, kind, at) VALUES (?, ?, ?)"), {client, kind, nowMs});
}

QString table() {
    return QStringLiteral("CREATE TABLE client_events (client TEXT NOT NULL, kind TEXT NOT NULL, at INTEGER NOT NULL)");
}

} // namespace sandbox::clientlimits
