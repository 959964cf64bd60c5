/*
 * Keeps login tokens as rows of the tokens table. Issuing a token marks the account's active ones
 * as used elsewhere. state() also writes: it expires a token idle for too long and otherwise
 * renews its time of use. Times come from the sandbox's clock, so advancing that ages the tokens.
 */
#include "Sessions.h"

#include "Database.h"
#include "SandboxClock.h"

#include <QRandomGenerator>
#include <QVariantMap>

namespace sandbox {

QString Sessions::issueToken(qint64 accountId) {
    QByteArray bytes(24, Qt::Uninitialized);
    // Fills the 24 bytes as six 32-bit words, giving 48 hex characters; a size not divisible by 4
    // would leave the last bytes unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString token = QString::fromLatin1(bytes.toHex());

    // Read before the UPDATE, after which none of them would be found as active.
    const QVariantList older = m_db.rows(
        QStringLiteral("SELECT token FROM tokens WHERE account_id = ? AND state = 'active'"), {accountId});
    m_db.exec(QStringLiteral("UPDATE tokens SET state = 'elsewhere' WHERE account_id = ? AND state = 'active'"),
              {accountId});
    m_db.exec(QStringLiteral("INSERT INTO tokens (token, account_id, state, issued_at, used_at) VALUES (?, ?, 'active', ?, ?)"),
              {token, accountId, m_clock.nowMs(), m_clock.nowMs()});
    // Called after the writes, so the callback finds the old tokens already superseded.
    if (m_superseded) {
        for (const QVariant& row : older) m_superseded(accountId, row.toMap().value(QStringLiteral("token")).toString());
    }
    return token;
}

Sessions::State Sessions::state(const QString& token, qint64* accountId) {
    if (token.isEmpty()) return State::Unknown;
    const QVariantMap row = m_db.row(QStringLiteral("SELECT account_id, state, used_at FROM tokens WHERE token = ?"), {token});
    if (row.isEmpty()) return State::Unknown;
    // Also set for tokens no longer active, so callers must check the state before they use it.
    if (accountId) *accountId = row.value(QStringLiteral("account_id")).toLongLong();
    const State current = stateFromName(row.value(QStringLiteral("state")).toString());
    if (current != State::Active) return current;
    const qint64 now = m_clock.nowMs();
    // A token idle for exactly the limit is still active.
    if (m_idleLimitMs > 0 && now - row.value(QStringLiteral("used_at")).toLongLong() > m_idleLimitMs) {
        m_db.exec(QStringLiteral("UPDATE tokens SET state = 'expired' WHERE token = ?"), {token});
        return State::Expired;
    }
    m_db.exec(QStringLiteral("UPDATE tokens SET used_at = ? WHERE token = ?"), {now, token});
    return State::Active;
}

bool Sessions::setState(const QString& token, State state) {
    // Unknown stands for a token without a row, so it cannot be stored.
    if (state == State::Unknown) return false;
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token = ?"), {token}).toInt() == 0) return false;
    return m_db.exec(QStringLiteral("UPDATE tokens SET state = ? WHERE token = ?"), {stateName(state), token});
}

QString Sessions::stateName(State state) {
    switch (state) {
    case State::Active: return QStringLiteral("active");
    case State::Expired: return QStringLiteral("expired");
    case State::Elsewhere: return QStringLiteral("elsewhere");
    case State::Unknown: break;
    }
    return QStringLiteral("unknown");
}

Sessions::State Sessions::stateFromName(const QString& name) {
    if (name == QLatin1String("active")) return State::Active;
    if (name == QLatin1String("expired")) return State::Expired;
    if (name == QLatin1String("elsewhere")) return State::Elsewhere;
    return State::Unknown;
}

} // namespace sandbox
