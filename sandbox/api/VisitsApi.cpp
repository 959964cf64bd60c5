// Medical records of a visit: waiting-queue tickets, surgery appointments
// and charged prescriptions of the account's own patients.
//
// Rules: every path is for a signed-in account and only about its own
// patients; another account's patient, card, surgery or prescription does
// not exist for the caller. Each record keeps the account its patient
// belonged to when it was made, and every read checks it beside the
// patient's own account; a patient to be confirmed is read only once the
// account has confirmed it (PatientAccess.h).
//
// The queue moves with the sandbox clock: a ticket's department calls its
// first number at the ticket's start time and the next one every
// `minutes_each` minutes, up to the ticket's own number (which then stays
// called: the patient is being seen). So moving the clock (/ctl/clock) moves
// the numbers called.
//
// Seed: data/db/tickets.json, surgeries.json, recipes.json and
// recipe_drugs.json. Their times count back (or on) in ms: the tickets' from
// the moment the seed is loaded, the others' from 08:30 of that day
// (SeedTimes.h).

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/PatientAccess.h"
#include "sandbox/Sandbox.h"
#include "sandbox/api/SeedTimes.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace sandbox {

namespace {

constexpr qint64 kMinuteMs = 60LL * 1000;

ApiReply refuseVisit(const QString& message) { return ApiReply::error(QStringLiteral("1"), message); }

QDateTime localTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(8 * 3600)); }

bool wholeNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,18}$"));
    return form.match(text).hasMatch();
}

// The patient named by "patientId" (with the card, when one is given, being
// that patient's), or by "cardNo" alone (a card of one of the account's
// patients); the refusal otherwise.
std::optional<ApiReply> patientAndCard(ApiContext& c, QVariantMap& patient, bool cardAloneAllowed) {
    const QString id = c.text(QStringLiteral("patientId"));
    const QString card = c.text(QStringLiteral("cardNo"));
    if (!id.isEmpty()) {
        patient = patientaccess::ownPatient(c);
        if (patient.isEmpty()) return refuseVisit(QStringLiteral("就诊人不存在"));
        if (!card.isEmpty()) {
            const QVariant owner = c.db.scalar(QStringLiteral("SELECT patient_id FROM cards WHERE card_no = ?"), {card});
            if (owner.toLongLong() != patient.value(QStringLiteral("id")).toLongLong())
                return refuseVisit(QStringLiteral("就诊卡号与就诊人不匹配"));
        }
        return patientaccess::refusal(c, patient);
    }
    if (!cardAloneAllowed || card.isEmpty()) return refuseVisit(QStringLiteral("请选择就诊人"));
    patient = c.db.row(QStringLiteral("SELECT p.* FROM cards c JOIN patients p ON p.id = c.patient_id"
                                      " WHERE c.card_no = ? AND p.account_id = ?"),
                       {card, c.accountId});
    if (patient.isEmpty()) return refuseVisit(QStringLiteral("就诊卡号不存在"));
    return patientaccess::refusal(c, patient);
}

// --- waiting queue ---

QVariantMap ticketItem(const QVariantMap& row, const QString& patientName, qint64 now) {
    const qint64 start = row.value(QStringLiteral("start_time")).toLongLong();
    const qint64 each = std::max<qint64>(1, row.value(QStringLiteral("minutes_each")).toLongLong()) * kMinuteMs;
    const int first = row.value(QStringLiteral("first_seq")).toInt();
    const int mine = row.value(QStringLiteral("my_seq")).toInt();
    const int called = now < start ? first - 1 : int(std::min<qint64>(mine, first + (now - start) / each));
    const int waiting = std::max(0, mine - std::max(called, first - 1) - 1);
    const qint64 predicted = start + qint64(mine - first) * each;
    const QDateTime at = localTime(start);
    return {{QStringLiteral("ticketId"), row.value(QStringLiteral("ticket_id"))},
            {QStringLiteral("name"), patientName},
            {QStringLiteral("deptName"), row.value(QStringLiteral("dept_name"))},
            {QStringLiteral("docName"), row.value(QStringLiteral("doc_name"))},
            {QStringLiteral("doctorName"), row.value(QStringLiteral("doc_name"))},
            {QStringLiteral("mySeq"), mine},
            {QStringLiteral("currentSeq"), std::max(called, 0)},
            {QStringLiteral("visitedNum"), std::max(called - 1, 0)},
            {QStringLiteral("waitingNum"), waiting},
            {QStringLiteral("state"), called >= mine ? QStringLiteral("就诊中") : QStringLiteral("候诊中")},
            {QStringLiteral("predictTime"), localTime(predicted).toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("waitingRoomAddress"), row.value(QStringLiteral("room"))},
            {QStringLiteral("timeDesc"), at.time().hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午")}};
}

ApiReply waitList(ApiContext& c) {
    QVariantMap patient;
    if (auto refusal = patientAndCard(c, patient, true)) return *refusal;
    const QString card = c.text(QStringLiteral("cardNo"));
    const qint64 now = c.sandbox.clock().nowMs();
    QVariantList items;
    for (const QVariant& row :
         c.db.rows(QStringLiteral("SELECT * FROM tickets WHERE patient_id = ? AND account_id = ? AND (? = '' OR card_no = ?)"
                                  " ORDER BY ticket_id"),
                   {patient.value(QStringLiteral("id")), c.accountId, card, card}))
        items.append(ticketItem(row.toMap(), patient.value(QStringLiteral("name")).toString(), now));
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// --- surgeries ---

ApiReply surgeryList(ApiContext& c) {
    QVariantMap patient;
    if (auto refusal = patientAndCard(c, patient, false)) return *refusal;
    if (c.text(QStringLiteral("cardNo")).isEmpty()) return refuseVisit(QStringLiteral("请输入就诊卡号"));
    QVariantList items;
    for (const QVariant& value : c.db.rows(QStringLiteral("SELECT * FROM surgeries WHERE patient_id = ? AND account_id = ?"
                                                          " ORDER BY surgery_time DESC"),
                                           {patient.value(QStringLiteral("id")), c.accountId})) {
        const QVariantMap row = value.toMap();
        items.append(QVariantMap{
            {QStringLiteral("surgeryId"), row.value(QStringLiteral("surgery_id"))},
            {QStringLiteral("surgeryName"), row.value(QStringLiteral("surgery_name"))},
            {QStringLiteral("surgeryTime"),
             localTime(row.value(QStringLiteral("surgery_time")).toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {QStringLiteral("patientName"), patient.value(QStringLiteral("name"))},
            {QStringLiteral("status"), row.value(QStringLiteral("status"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply surgeryDelete(ApiContext& c) {
    const QString id = c.text(QStringLiteral("surgeryId"));
    if (!wholeNumber(id)) return refuseVisit(QStringLiteral("手术记录不存在"));
    const QString refusal = patientaccess::recordRefusal(
        c.db, c.accountId, c.db.row(QStringLiteral("SELECT * FROM surgeries WHERE surgery_id = ?"), {id.toLongLong()}),
        QStringLiteral("手术记录不存在"));
    if (!refusal.isEmpty()) return refuseVisit(refusal);
    c.db.exec(QStringLiteral("DELETE FROM surgeries WHERE surgery_id = ?"), {id.toLongLong()});
    return ApiReply::ok();
}

// --- prescriptions ---

ApiReply recipeList(ApiContext& c) {
    const QVariantMap patient = patientaccess::ownPatient(c);
    if (auto refusal = patientaccess::refusal(c, patient)) return *refusal;
    QVariantList items;
    for (const QVariant& value : c.db.rows(QStringLiteral("SELECT * FROM recipes WHERE patient_id = ? AND account_id = ?"
                                                          " AND fee_time <= ? ORDER BY fee_time DESC"),
                                           {patient.value(QStringLiteral("id")), c.accountId, c.sandbox.clock().nowMs()})) {
        const QVariantMap row = value.toMap();
        items.append(QVariantMap{
            {QStringLiteral("recipeId"), row.value(QStringLiteral("recipe_id"))},
            {QStringLiteral("expertName"), row.value(QStringLiteral("expert_name"))},
            {QStringLiteral("feeDate"),
             localTime(row.value(QStringLiteral("fee_time")).toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply recipeDetail(ApiContext& c) {
    const QString id = c.text(QStringLiteral("recipeId"));
    if (id.isEmpty()) return refuseVisit(QStringLiteral("处方不存在"));
    const QString refusal = patientaccess::recordRefusal(
        c.db, c.accountId, c.db.row(QStringLiteral("SELECT * FROM recipes WHERE recipe_id = ?"), {id}), QStringLiteral("处方不存在"));
    if (!refusal.isEmpty()) return refuseVisit(refusal);
    QVariantList items;
    for (const QVariant& value : c.db.rows(QStringLiteral("SELECT * FROM recipe_drugs WHERE recipe_id = ? ORDER BY position"), {id})) {
        const QVariantMap row = value.toMap();
        items.append(QVariantMap{{QStringLiteral("drugName"), row.value(QStringLiteral("drug_name"))},
                                 {QStringLiteral("drugNum"), row.value(QStringLiteral("drug_num"))},
                                 {QStringLiteral("drugUnit"), row.value(QStringLiteral("drug_unit"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

void registerVisitsApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/wait/list.json"), waitList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/surgery/list.json"), surgeryList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/surgery/delete.json"), surgeryDelete, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/recipe/getbydossierid.json"), recipeList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/manager/recipe/detail.json"), recipeDetail, ApiRoute::Login::Required);
}

// The queue's times count from when the seed was loaded, the surgeries' and
// prescriptions' from the hospital's morning of that day (SeedTimes.h); each
// seeded record was made for the account its patient belongs to.
void anchorSeededVisits(Database& db, qint64 loadedAtMs) {
    const qint64 origin = seededRecordsOrigin(loadedAtMs);
    db.exec(QStringLiteral("UPDATE tickets SET start_time = ? + start_time"), {loadedAtMs});
    db.exec(QStringLiteral("UPDATE surgeries SET surgery_time = ? + surgery_time"), {origin});
    db.exec(QStringLiteral("UPDATE recipes SET fee_time = ? + fee_time"), {origin});
    for (const char* table : {"tickets", "surgeries", "recipes"})
        patientaccess::fillSeededAccounts(db, QLatin1String(table));
}

} // namespace

Area visitsArea() {
    return {QStringLiteral("visits"),
            {
                // account_id in each table: the account the patient belonged to
                // when the record was made (for the seed: when it was loaded).
                QStringLiteral("CREATE TABLE tickets ("
                               " ticket_id INTEGER PRIMARY KEY,"
                               " patient_id INTEGER NOT NULL,"
                               " account_id INTEGER,"
                               " card_no TEXT NOT NULL DEFAULT '',"
                               " dept_name TEXT NOT NULL,"
                               " doc_name TEXT,"
                               " room TEXT,"
                               " first_seq INTEGER NOT NULL,"
                               " my_seq INTEGER NOT NULL,"
                               " start_time INTEGER NOT NULL,"
                               " minutes_each INTEGER NOT NULL)"),
                QStringLiteral("CREATE TABLE surgeries ("
                               " surgery_id INTEGER PRIMARY KEY,"
                               " patient_id INTEGER NOT NULL,"
                               " account_id INTEGER,"
                               " surgery_name TEXT NOT NULL,"
                               " surgery_time INTEGER NOT NULL,"
                               " status INTEGER NOT NULL)"),
                QStringLiteral("CREATE TABLE recipes ("
                               " recipe_id TEXT PRIMARY KEY,"
                               " patient_id INTEGER NOT NULL,"
                               " account_id INTEGER,"
                               " expert_name TEXT,"
                               " fee_time INTEGER NOT NULL)"),
                QStringLiteral("CREATE TABLE recipe_drugs ("
                               " recipe_id TEXT NOT NULL,"
                               " position INTEGER NOT NULL,"
                               " drug_name TEXT NOT NULL,"
                               " drug_num TEXT,"
                               " drug_unit TEXT)"),
            },
            {QStringLiteral("tickets.json"), QStringLiteral("surgeries.json"), QStringLiteral("recipes.json"),
             QStringLiteral("recipe_drugs.json")},
            registerVisitsApi,
            nullptr,
            nullptr,
            anchorSeededVisits};
}

} // namespace sandbox
