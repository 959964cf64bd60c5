#pragma once
// Who may read a patient's records (reports, queue tickets, surgeries,
// prescriptions): the account holding the patient, and for a patient "to be
// confirmed" (verified 2) only once that account has confirmed the patient's
// mobile with the SMS code sent to it ("/common/checkcode/verify.json"
// without a type, signed in). A confirmation is for the account, the patient
// and the mobile it was sent to: a changed mobile needs a new one, and the
// mobile of a patient waiting for its confirmation is not changed by the
// account (the code must reach the number on record).
//
// Each record keeps the account its patient belonged to when it was made;
// a record is read only by that account, while the patient is still its.

#include "ApiContext.h"
#include "ApiReply.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace sandbox {

class Database;

namespace patientaccess {

// The account's patient named by `id` (a whole decimal number); empty when
// `id` is no such number or names no patient of the account.
QVariantMap ownPatient(Database& db, qint64 accountId, const QString& id);
// The caller's patient named by the request's `key` (number or text).
QVariantMap ownPatient(ApiContext& c, const QString& key = QStringLiteral("patientId"));

// Empty when the account may read the records of `patient` (a row of the
// patients table, of that account); otherwise the refusal's message.
QString recordsRefusal(Database& db, qint64 accountId, const QVariantMap& patient);
// The same as the answer to the caller: nothing when it may read them.
std::optional<ApiReply> refusal(ApiContext& c, const QVariantMap& patient);

// Empty when the account may read `record` (a row with the record's
// patient_id and the account_id it was made for): made for the account, its
// patient still the account's and, when to be confirmed, confirmed by it.
// Otherwise `missing` for a record that is not the account's, or the
// patient's refusal.
QString recordRefusal(Database& db, qint64 accountId, const QVariantMap& record, const QString& missing);

// Whether `patient` waits for the account's confirmation: to be confirmed and
// not confirmed for its present mobile.
bool awaitsConfirmation(Database& db, qint64 accountId, const QVariantMap& patient);
// After a code sent to `mobile` was confirmed by the signed-in account: its
// patients to be confirmed with that mobile are confirmed for it.
void confirmByMobile(Database& db, qint64 accountId, const QString& mobile);

// Seeded records of `table` (with patient_id and account_id columns) that
// name no account were made for the account their patient belongs to.
void fillSeededAccounts(Database& db, const QString& table);

// The confirmations' table (the patients area makes it).
QString confirmationsTable();

} // namespace patientaccess
} // namespace sandbox
