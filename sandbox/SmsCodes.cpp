/*
 * Keeps the whole life of a check code in its sms_codes row, so the methods share no state but the
 * database and the clock. issue() inserts a row with used = 0; consume() sets used = 1, while
 * check() also sets checked = 1, which redeem() later turns into 2. Wrong tries gather in the
 * row's wrong column, and a checked code spent by them ends at checked = 3.
 */
#include "SmsCodes.h"

#include "Database.h"
#include "SandboxClock.h"

#include <QRandomGenerator>

namespace sandbox {

SmsCodes::Issued SmsCodes::issue(const QString& mobile, const QString& type, const QString& phone) {
    const qint64 now = m_clock.nowMs();
    const QString number = phone.isEmpty() ? mobile : phone;
    // The wait is the phone number's, whatever the kind of code.
    const QVariant lastIssued =
        m_db.scalar(QStringLiteral("SELECT MAX(issued_at) FROM sms_codes WHERE phone = ?"), {number});
    // MAX gives null for a number without codes, so its first one never waits. After a code at 0
    // ms, a request at 59,999 ms is too soon and one at 60,000 ms passes.
    if (!lastIssued.isNull() && now - lastIssued.toLongLong() < kResendSeconds * 1000LL) return {true, false, {}};
    const qint64 dayStart = SandboxClock::onHospitalDay(now);
    // Spent and expired rows count too: with ten codes since dayStart the eleventh request is
    // refused.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM sms_codes WHERE phone = ? AND issued_at >= ?"), {number, dayStart})
            .toInt()
        >= kDailyCodes)
        return {false, true, {}};
    // Zero-padded to six digits, so a draw of 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Must run before the insert, or it would spend the new code as well. A checked code already
    // has used = 1 and is not touched.
    m_db.exec(QStringLiteral("UPDATE sms_codes SET used = 1 WHERE mobile = ? AND type = ? AND used = 0"), {mobile, type});
    m_db.exec(QStringLiteral("INSERT INTO sms_codes (mobile, type, phone, code, issued_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {mobile, type, number, code, now, now + kLifetimeSeconds * 1000LL});
    return {false, false, code};
}

// The code is good strictly before expires_at; a wrong one is not counted here.
bool SmsCodes::isValid(const QString& mobile, const QString& type, const QString& code) {
    if (code.isEmpty()) return false;
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM sms_codes WHERE mobile = ? AND type = ? AND code = ?"
                                      " AND used = 0 AND expires_at > ?"),
                       {mobile, type, code, m_clock.nowMs()})
               .toInt() > 0;
}

bool SmsCodes::consume(const QString& mobile, const QString& type, const QString& code) {
    if (!isValid(mobile, type, code)) return false;
    return m_db.exec(QStringLiteral("UPDATE sms_codes SET used = 1 WHERE mobile = ? AND type = ? AND code = ?"),
                     {mobile, type, code});
}

bool SmsCodes::check(const QString& mobile, const QString& type, const QString& code) {
    if (!isValid(mobile, type, code)) {
        countWrongTry(mobile, type);
        return false;
    }
    // The used = 0 condition keeps an older, spent row with the same digits from becoming
    // redeemable.
    return m_db.exec(QStringLiteral("UPDATE sms_codes SET used = 1, checked = 1 WHERE mobile = ? AND type = ? AND code = ?"
                                    " AND used = 0"),
                     {mobile, type, code});
}

bool SmsCodes::redeem(const QString& mobile, const QString& type, const QString& code) {
    if (code.isEmpty()) return false;
    // A checked code stays good for its lifetime, for one request.
    const QVariant id = m_db.scalar(QStringLiteral("SELECT id FROM sms_codes WHERE mobile = ? AND type = ? AND code = ?"
                                                   " AND checked = 1 AND expires_at > ? ORDER BY id DESC LIMIT 1"),
                                    {mobile, type, code, m_clock.nowMs()});
    // Looked up before consume(), which would refuse a checked code because its used is already 1.
    // Setting checked to 2 stops a second redemption.
    if (!id.isNull()) return m_db.exec(QStringLiteral("UPDATE sms_codes SET checked = 2 WHERE id = ?"), {id});
    if (consume(mobile, type, code)) return true;
    countWrongTry(mobile, type);
    return false;
}

void SmsCodes::countWrongTry(const QString& mobile, const QString& type) {
    // The pair's latest code while it can still be used or redeemed; the
    // fifth wrong try spends it either way.
    const QVariant id = m_db.scalar(QStringLiteral("SELECT id FROM sms_codes WHERE mobile = ? AND type = ? AND expires_at > ?"
                                                   " AND (used = 0 OR checked = 1) ORDER BY id DESC LIMIT 1"),
                                    {mobile, type, m_clock.nowMs()});
    if (id.isNull()) return;
    m_db.exec(QStringLiteral("UPDATE sms_codes SET wrong = wrong + 1 WHERE id = ?"), {id});
    // Runs after the increment so that it sees the new count: a fifth wrong try takes wrong from 4
    // to 5 and spends the row. Turning checked from 1 to 3 is needed because redeem() looks at
    // checked, not at used.
    m_db.exec(QStringLiteral("UPDATE sms_codes SET used = 1, checked = CASE checked WHEN 1 THEN 3 ELSE checked END"
                             " WHERE id = ? AND wrong >= ?"),
              {id, kWrongTriesAllowed});
}

// The count stays in the row after the code is spent, so the fifth wrong try itself already gets
// the "too many" message. A pair without codes reads as 0 and gets the other one.
QString SmsCodes::refusal(const QString& mobile, const QString& type) {
    const int wrong = m_db.scalar(QStringLiteral("SELECT wrong FROM sms_codes WHERE mobile = ? AND type = ?"
                                                 " ORDER BY id DESC LIMIT 1"),
                                  {mobile, type})
                          .toInt();
    return wrong >= kWrongTriesAllowed ? QStringLiteral("验证码错误次数过多，请重新获取验证码")
                                       : QStringLiteral("验证码错误或已失效");
}

// Expired codes are returned too, as the clock is not consulted.
QString SmsCodes::last(const QString& mobile, const QString& type) {
    return m_db.scalar(QStringLiteral("SELECT code FROM sms_codes WHERE mobile = ? AND type = ?"
                                      " ORDER BY id DESC LIMIT 1"),
                       {mobile, type})
        .toString();
}

} // namespace sandbox
