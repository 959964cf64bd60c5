#pragma once
// Login tokens: random, stored, each naming one account. A new login of an
// account sends its older tokens "elsewhere"; tests can also expire a token
// or send it elsewhere through the control port.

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
    State state(const QString& token, qint64* accountId = nullptr);
    bool setState(const QString& token, State state);
    void setSupersededHandler(SupersededHandler handler) { m_superseded = std::move(handler); }

    static QString stateName(State state);
    static State stateFromName(const QString& name);

private:
    Database& m_db;
    const SandboxClock& m_clock;
    SupersededHandler m_superseded;
};

} // namespace sandbox
