/*
 * Decides whether an account may read a patient's records, and keeps the confirmations that
 * decision rests on. The record checks end in recordsRefusal, which tests ownership first and then
 * asks awaitsConfirmation. That looks for a patient_confirmations row matching the patient's
 * present mobile, and confirmByMobile writes those rows. The state is all in the database, so an
 * answer reflects the rows as they stand at the call.
 */
#include "PatientAccess.h"

#include "Database.h"

#include <QRegularExpression>

namespace sandbox::patientaccess {

namespace {
constexpr int kToBeConfirmed = 2;
}

QVariantMap ownPatient(Database& db, qint64 accountId, const QString& id) {
    // At most 18 digits, so toLongLong below cannot overflow: 999999999999999999 is under the
    // qint64 limit of about 9.22e18.
    static const QRegularExpression form(QStringLiteral("^\\d{1,18}$"));
    if (accountId == 0 || !form.match(id).hasMatch()) return {};
    return db.row(QStringLiteral("SELECT * FROM patients WHERE id = ? AND account_id = ?"), {id.toLongLong(), accountId});
}

QVariantMap ownPatient(ApiContext& c, const QString& key) { return ownPatient(c.db, c.accountId, c.text(key)); }

bool awaitsConfirmation(Database& db, qint64 accountId, const QVariantMap& patient) {
    if (patient.value(QStringLiteral("verified")).toInt() != kToBeConfirmed) return false;
    // The mobile is part of the match, so a confirmation given for an earlier number stops
    // counting once the patient's mobile changes.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM patient_confirmations WHERE account_id = ? AND patient_id = ?"
                                    " AND mobile = ?"),
                     {accountId, patient.value(QStringLiteral("id")), patient.value(QStringLiteral("mobile"))})
               .toInt() == 0;
}

QString recordsRefusal(Database& db, qint64 accountId, const QVariantMap& patient) {
    if (patient.isEmpty() || accountId == 0 || patient.value(QStringLiteral("account_id")).toLongLong() != accountId)
        return QStringLiteral("就诊人不存在");
    return awaitsConfirmation(db, accountId, patient) ? QStringLiteral("请先验证就诊人的手机号") : QString();
}

std::optional<ApiReply> refusal(ApiContext& c, const QVariantMap& patient) {
    const QString message = recordsRefusal(c.db, c.accountId, patient);
    if (message.isEmpty()) return std::nullopt;
    return ApiReply::error(QStringLiteral("1"), message);
}

QString recordRefusal(Database& db, qint64 accountId, const QVariantMap& record, const QString& missing) {
    if (record.isEmpty() || accountId == 0 || record.value(QStringLiteral("account_id")).toLongLong() != accountId)
        return missing;
    // Read afresh with the account in the condition: a record made for this account is still
    // answered with `missing` once its patient has moved to another account.
    const QVariantMap patient = db.row(QStringLiteral("SELECT * FROM patients WHERE id = ? AND account_id = ?"),
                                       {record.value(QStringLiteral("patient_id")), accountId});
    if (patient.isEmpty()) return missing;
    return recordsRefusal(db, accountId, patient);
}

void confirmByMobile(Database& db, qint64 accountId, const QString& mobile) {
    if (accountId == 0 || mobile.isEmpty()) return;
    // The key is account and patient, so confirming again after a change of mobile replaces the
    // old row instead of failing.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO patient_confirmations (account_id, patient_id, mobile)"
                           " SELECT account_id, id, mobile FROM patients WHERE account_id = ? AND mobile = ?"
                           " AND verified = ?"),
            {accountId, mobile, kToBeConfirmed});
}

void fillSeededAccounts(Database& db, const QString& table) {
    // A table name cannot be bound, so arg() puts it in both places. Rows whose patient is not
    // found stay NULL.
    db.exec(QStringLiteral("UPDATE %1 SET account_id = (SELECT account_id FROM patients WHERE id = %1.patient_id)"
                           " WHERE account_id IS NULL")
                .arg(table));
}

QString confirmationsTable() {
    return QStringLiteral("CREATE TABLE patient_confirmations ("
                          " account_id INTEGER NOT NULL,"
                          " patient_id INTEGER NOT NULL,"
                          " mobile TEXT NOT NULL,"
                          " PRIMARY KEY (account_id, patient_id))");
}

} // namespace sandbox::patientaccess
