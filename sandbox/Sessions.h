#pragma once
// Login tokens: random, stored, each naming one account. A new login of an
// account sends its older tokens "elsewhere"; a token unused for the idle
// limit (on the sandbox clock) expires; tests can also expire a token or
// send it elsewhere through the control port.

#include <QString>
#include <functional>

namespace sandbox {

class Database;
class SandboxClock;

class Sessions {
public:
    enum class State { Unknown, Active, Expired, Elsewhere };

    // Called for each older token a new login replaced (the push server
    // tells that token's connection).
    using SupersededHandler = std::function<void(qint64 accountId, const QString& oldToken)>;

    Sessions(Database& db, const SandboxClock& clock) : m_db(db), m_clock(clock) {}

    // A new token for the account; its earlier active tokens go "elsewhere".
    QString issueToken(qint64 accountId);
    // The token's state; an active one counts as used now.
    State state(const QString& token, qint64* accountId = nullptr);
    // How long a token may go unused before it expires; 0: for ever.
    void setIdleLimitMs(qint64 ms) { m_idleLimitMs = ms; }
    bool setState(const QString& token, State state);
    void setSupersededHandler(SupersededHandler handler) { m_superseded = std::move(handler); }

    static QString stateName(State state);
    static State stateFromName(const QString& name);

private:
    Database& m_db;
    const SandboxClock& m_clock;
    SupersededHandler m_superseded;
    qint64 m_idleLimitMs = 0;
};

} // namespace sandbox
