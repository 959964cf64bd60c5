#pragma once
// Requests a client (ApiContext::client()) may make an hour, per kind
// ("upload", "feedback"): each counted request is kept with its time on the
// sandbox clock for an hour, in the client_events table.

#include <QString>

namespace sandbox {

class Database;

namespace clientlimits {

// Whether `client` made fewer than `perHour` requests of `kind` in the hour
// before `nowMs`.
bool allowed(Database& db, const QString& client, const QString& kind, int perHour, qint64 nowMs);
// Counts one request of `kind` by `client` at `nowMs`.
void count(Database& db, const QString& client, const QString& kind, qint64 nowMs);
QString table();

} // namespace clientlimits
} // namespace sandbox
