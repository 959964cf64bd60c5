#pragma once
// SMS check codes: six decimal digits per (mobile, type), single use, with a
// lifetime and a minimum wait between two codes to the same phone number
// (of any kind), both on the sandbox clock. check() and redeem() count wrong
// codes against the pair's live code: the fifth wrong one spends it, so a
// code cannot be found by trying them all. As SMS gateways do, one phone
// number is sent at most kDailyCodes codes a day (the sandbox clock's day in
// China time), whatever their kinds. Tests read the last code through the
// control port.

#include <QString>

namespace sandbox {

class Database;
class SandboxClock;

class SmsCodes {
public:
    static constexpr int kLifetimeSeconds = 600;
    static constexpr int kResendSeconds = 60;
    static constexpr int kWrongTriesAllowed = 5;
    static constexpr int kDailyCodes = 10;
    static QString dailyCapMessage() { return QStringLiteral("该手机号今日获取验证码次数已达上限，请明天再试"); }

    struct Issued {
        bool tooSoon = false;     // a code to the same number went out less than 60 s ago
        bool dailyCap = false;    // the phone number had its codes for today
        QString code;             // empty when either
    };

    SmsCodes(Database& db, const SandboxClock& clock) : m_db(db), m_clock(clock) {}

    // A code for the pair, sent to `phone` (the pair's mobile when empty:
    // an order code's pair names the patient, the SMS goes to its number).
    Issued issue(const QString& mobile, const QString& type, const QString& phone = {});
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
