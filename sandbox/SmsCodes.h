#pragma once
// SMS check codes: six decimal digits per (mobile, type), single use, with a
// lifetime and a minimum wait between two codes for the same pair, both on
// the sandbox clock. check() and redeem() count wrong codes against the
// pair's live code: the fifth wrong one spends it, so a code cannot be found
// by trying them all. Tests read the last code through the control port.

#include <QString>

namespace sandbox {

class Database;
class SandboxClock;

class SmsCodes {
public:
    static constexpr int kLifetimeSeconds = 600;
    static constexpr int kResendSeconds = 60;
    static constexpr int kWrongTriesAllowed = 5;

    struct Issued {
        bool tooSoon = false;   // a code for the same pair went out less than 60 s ago
        QString code;           // empty when tooSoon
    };

    SmsCodes(Database& db, const SandboxClock& clock) : m_db(db), m_clock(clock) {}

    Issued issue(const QString& mobile, const QString& type);
    // True once for the pair's latest code while unexpired; it is then used
    // up. A newer code replaces the older ones.
    bool consume(const QString& mobile, const QString& type, const QString& code);
    // The check of a code before the request it is for (registration,
    // recovery): uses the code up like consume() and remembers it as checked,
    // so that request can redeem it once. A wrong code counts.
    bool check(const QString& mobile, const QString& type, const QString& code);
    // True once for a code that check() accepted, or for an unused valid
    // code; either way it cannot be used again. A wrong code counts.
    bool redeem(const QString& mobile, const QString& type, const QString& code);
    // The message for a code check() or redeem() refused: whether wrong
    // tries spent the pair's latest code, or it was wrong, used or expired.
    QString refusal(const QString& mobile, const QString& type);
    // Whether the code would be accepted, without using it up.
    bool isValid(const QString& mobile, const QString& type, const QString& code);
    // The last code sent for the pair, used or not; empty when none.
    QString last(const QString& mobile, const QString& type);

private:
    void countWrongTry(const QString& mobile, const QString& type);

    Database& m_db;
    const SandboxClock& m_clock;
};

} // namespace sandbox
