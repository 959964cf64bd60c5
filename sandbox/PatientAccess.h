#pragma once
// Who may read a patient's records (reports, queue tickets, surgeries,
// prescriptions): the account holding the patient, and for a patient "to be
// confirmed" (verified 2) only once that account has confirmed the patient's
// mobile with the SMS code sent to it ("/common/checkcode/verify.json"
// without a type, signed in). A confirmation is for the account, the patient
// and the mobile it was sent to: a changed mobile needs a new one.

#include <QString>
#include <QVariantMap>

namespace sandbox {

class Database;

namespace patientaccess {

// The account's patient named by `id` (a whole decimal number); empty when
// `id` is no such number or names no patient of the account.
QVariantMap ownPatient(Database& db, qint64 accountId, const QString& id);
// Empty when the account may read the records of `patient` (a row of the
// patients table, of that account); otherwise the refusal's message.
QString recordsRefusal(Database& db, qint64 accountId, const QVariantMap& patient);
// After a code sent to `mobile` was confirmed by the signed-in account: its
// patients to be confirmed with that mobile are confirmed for it.
void confirmByMobile(Database& db, qint64 accountId, const QString& mobile);

// The confirmations' table (the patients area makes it).
QString confirmationsTable();

} // namespace patientaccess
} // namespace sandbox
