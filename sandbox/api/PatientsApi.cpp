// Patients and their visit cards: the account's patients (at most six, one
// default), reading, adding, changing and deleting one, the cards recorded
// for a patient and the last one used, and the check of a (patient, card)
// pair that the record pages need.
//
// Rules the back-end keeps: six patients per account; a patient's ID-card
// number is checked (region, birth date, check character) and, with the
// name, fixed once filled; the same ID-card number once per account; a card
// number belongs to one patient; deletions are limited per account and month
// (kMonthlyDeletions); the holder's own mobile may change once a half-year
// (the account's "isModMobile"); a patient to be confirmed keeps its mobile
// until the account has confirmed it (PatientAccess.h). A patient's id is never used again once it
// is deleted: records, orders and codes name patients by id. Patients are
// seeded in data/db/patients.json, cards in data/db/cards.json.

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/PatientAccess.h"
#include "sandbox/Sandbox.h"

#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>

namespace sandbox {

namespace {

constexpr int kMaxPatients = 6;
constexpr int kMonthlyDeletions = 5;

ApiReply refuse(const QString& message) { return ApiReply::error(QStringLiteral("1"), message); }

// The birth date of an 18-character resident ID number whose region,
// date and check character are right; invalid otherwise. A 15-character
// number is read as born in the 1900s and has no check character.
QDate birthDateOfIdCard(const QString& card) {
    static const QRegularExpression form18(QStringLiteral("^\\d{17}[\\dXx]$"));
    static const QRegularExpression form15(QStringLiteral("^\\d{15}$"));
    static const QList<int> regions = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
                                       44, 45, 46, 50, 51, 52, 53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 91};
    QString birth;
    if (form18.match(card).hasMatch()) {
        static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        static const char checks[] = "10X98765432";
        int sum = 0;
        for (int i = 0; i < 17; ++i) sum += card.at(i).digitValue() * weights[i];
        if (card.at(17).toUpper() != QLatin1Char(checks[sum % 11])) return {};
        birth = card.mid(6, 8);
    } else if (form15.match(card).hasMatch()) {
        birth = QStringLiteral("19") + card.mid(6, 6);
    } else {
        return {};
    }
    if (!regions.contains(card.left(2).toInt())) return {};
    return QDate::fromString(birth, QStringLiteral("yyyyMMdd"));
}

bool validMobile(const QString& mobile) {
    static const QRegularExpression form(QStringLiteral("^\\d{11}$"));
    return form.match(mobile).hasMatch();
}

// The patient's id as a whole decimal number; 0 when it is not one.
qint64 patientIdOf(ApiContext& c, const QString& key) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,18}$"));
    const QString text = c.text(key);
    return form.match(text).hasMatch() ? text.toLongLong() : 0;
}

QVariantMap patientRow(ApiContext& c, qint64 id) {
    return c.db.row(QStringLiteral("SELECT * FROM patients WHERE id = ? AND account_id = ?"), {id, c.accountId});
}

// The last card used for a patient: the one added or checked last.
QString lastCard(ApiContext& c, qint64 patientId) {
    return c.db
        .scalar(QStringLiteral("SELECT card_no FROM cards WHERE patient_id = ? ORDER BY last_used DESC, rowid DESC"
                               " LIMIT 1"),
                {patientId})
        .toString();
}

int ageOn(const QDate& birthday, const QDate& today) {
    if (!birthday.isValid()) return 0;
    int age = today.year() - birthday.year();
    if (today < birthday.addYears(age)) --age;
    return qMax(age, 0);
}

QVariantMap patientOf(ApiContext& c, const QVariantMap& row) {
    const QDate birthday = QDate::fromString(row.value(QStringLiteral("birthday")).toString(), Qt::ISODate);
    QVariantMap p{{QStringLiteral("id"), QString::number(row.value(QStringLiteral("id")).toLongLong())},
                  {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
                  {QStringLiteral("cardNo"), row.value(QStringLiteral("card_no")).toString()},
                  {QStringLiteral("mobile"), row.value(QStringLiteral("mobile")).toString()},
                  {QStringLiteral("sex"), row.value(QStringLiteral("sex")).toInt()},
                  {QStringLiteral("relation"), row.value(QStringLiteral("relation")).toInt()},
                  {QStringLiteral("verified"), row.value(QStringLiteral("verified")).toInt()},
                  {QStringLiteral("isDefault"), row.value(QStringLiteral("is_default")).toInt() != 0},
                  {QStringLiteral("age"), ageOn(birthday, c.sandbox.clock().now().date())},
                  {QStringLiteral("birthday"), row.value(QStringLiteral("birthday")).toString()},
                  {QStringLiteral("healthCard"), lastCard(c, row.value(QStringLiteral("id")).toLongLong())}};
    return p;
}

ApiReply list(ApiContext& c) {
    QVariantList items;
    for (const QVariant& row : c.db.rows(QStringLiteral("SELECT * FROM patients WHERE account_id = ? ORDER BY id"),
                                         {c.accountId}))
        items.append(patientOf(c, row.toMap()));
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply byId(ApiContext& c) {
    const QVariantMap row = patientRow(c, patientIdOf(c, QStringLiteral("id")));
    if (row.isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    return ApiReply::ok(patientOf(c, row));
}

// Name, ID card, mobile and sex as the add and complete requests send them;
// the first fault's message, or empty.
QString checkPerson(ApiContext& c, QDate* birth) {
    static const QRegularExpression chinese(QStringLiteral("^[\\x{4E00}-\\x{9FA6}]{1,20}$"));
    if (!chinese.match(c.text(QStringLiteral("name"))).hasMatch()) return QStringLiteral("姓名格式不正确");
    *birth = birthDateOfIdCard(c.text(QStringLiteral("cardNo")));
    if (!birth->isValid() || *birth > c.sandbox.clock().now().date()) return QStringLiteral("身份证号码不正确");
    if (!validMobile(c.text(QStringLiteral("mobile")))) return QStringLiteral("手机号码不正确");
    const std::optional<qint64> sex = c.wholeNumber(QStringLiteral("sex"));
    if (sex != 1 && sex != 2) return QStringLiteral("性别不正确");
    return {};
}

bool idCardTaken(ApiContext& c, const QString& card, qint64 exceptId) {
    return c.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE account_id = ? AND upper(card_no) = upper(?)"
                                      " AND id <> ?"),
                       {c.accountId, card, exceptId})
               .toInt() > 0;
}

ApiReply add(ApiContext& c) {
    QDate birth;
    if (const QString fault = checkPerson(c, &birth); !fault.isEmpty()) return refuse(fault);
    const QDate birthday = QDate::fromString(c.text(QStringLiteral("birthday")), QStringLiteral("yyyy-MM-dd"));
    if (!birthday.isValid() || birthday > c.sandbox.clock().now().date()) return refuse(QStringLiteral("出生日期不正确"));
    if (birthday != birth) return refuse(QStringLiteral("出生日期与身份证号码不符"));
    const QString card = c.text(QStringLiteral("cardNo"));
    const qint64 count =
        c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE account_id = ?"), {c.accountId}).toLongLong();
    if (count >= kMaxPatients) return refuse(QStringLiteral("每个账号最多添加6位就诊人"));
    if (idCardTaken(c, card, 0)) return refuse(QStringLiteral("该就诊人已添加"));
    const bool makeDefault = c.integer(QStringLiteral("isDefault")) == 1 || count == 0;
    qint64 id = 0;
    c.db.transaction([&] {
        if (makeDefault &&
            !c.db.exec(QStringLiteral("UPDATE patients SET is_default = 0 WHERE account_id = ?"), {c.accountId}))
            return false;
        if (!c.db.exec(QStringLiteral("INSERT INTO patients (account_id, name, card_no, mobile, sex, relation,"
                                      " verified, is_default, birthday) VALUES (?, ?, ?, ?, ?, 2, 1, ?, ?)"),
                       {c.accountId, c.text(QStringLiteral("name")), card, c.text(QStringLiteral("mobile")),
                        c.integer(QStringLiteral("sex")), makeDefault ? 1 : 0,
                        birthday.toString(QStringLiteral("yyyy-MM-dd"))}))
            return false;
        id = c.db.lastInsertId();
        return true;
    });
    if (id == 0) return ApiReply::error(QStringLiteral("500"), QStringLiteral("添加失败"));
    return ApiReply::ok({{QStringLiteral("patientId"), id}});
}

ApiReply update(ApiContext& c) {
    const qint64 id = patientIdOf(c, QStringLiteral("id"));
    const QVariantMap row = patientRow(c, id);
    if (row.isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    QStringList sets;
    QVariantList values;
    auto set = [&](const char* column, const QVariant& value) {
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        values << value;
    };
    if (c.has(QStringLiteral("cardNo")) || c.has(QStringLiteral("name"))) {
        // Completing a patient: name and ID card only while not yet filled.
        if (!row.value(QStringLiteral("card_no")).toString().isEmpty())
            return refuse(QStringLiteral("姓名和身份证号码不能修改"));
        QDate birth;
        if (const QString fault = checkPerson(c, &birth); !fault.isEmpty()) return refuse(fault);
        if (idCardTaken(c, c.text(QStringLiteral("cardNo")), id)) return refuse(QStringLiteral("该就诊人已添加"));
        set("name", c.text(QStringLiteral("name")));
        set("card_no", c.text(QStringLiteral("cardNo")));
        set("birthday", birth.toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (c.has(QStringLiteral("mobile"))) {
        const QString mobile = c.text(QStringLiteral("mobile"));
        if (!validMobile(mobile)) return refuse(QStringLiteral("手机号码不正确"));
        // The code that confirms a patient goes to its number on record: the
        // account does not change it while it waits for that confirmation.
        if (mobile != row.value(QStringLiteral("mobile")).toString()
            && patientaccess::awaitsConfirmation(c.db, c.accountId, row))
            return refuse(QStringLiteral("该就诊人的手机号尚未验证，不能修改"));
        if (row.value(QStringLiteral("relation")).toInt() == 1 && !c.has(QStringLiteral("cardNo"))) {
            const QVariantMap account = c.db.row(QStringLiteral("SELECT extra FROM accounts WHERE id = ?"), {c.accountId});
            const QVariantMap extra =
                QJsonDocument::fromJson(account.value(QStringLiteral("extra")).toByteArray()).toVariant().toMap();
            if (extra.value(QStringLiteral("isModMobile")).toString() == QStringLiteral("1"))
                return refuse(QStringLiteral("本人手机号半年内只能修改一次"));
        }
        set("mobile", mobile);
    }
    if (c.has(QStringLiteral("sex"))) {
        const std::optional<qint64> sex = c.wholeNumber(QStringLiteral("sex"));
        if (sex != 1 && sex != 2) return refuse(QStringLiteral("性别不正确"));
        set("sex", *sex);
    }
    if (c.has(QStringLiteral("birthday")) && !c.has(QStringLiteral("cardNo"))) {
        const QDate birthday = QDate::fromString(c.text(QStringLiteral("birthday")), QStringLiteral("yyyy-MM-dd"));
        if (!birthday.isValid() || birthday > c.sandbox.clock().now().date())
            return refuse(QStringLiteral("出生日期不正确"));
        set("birthday", birthday.toString(QStringLiteral("yyyy-MM-dd")));
    }
    const bool makeDefault = c.has(QStringLiteral("isDefault")) && c.integer(QStringLiteral("isDefault")) == 1;
    if (sets.isEmpty() && !makeDefault) return refuse(QStringLiteral("没有要修改的内容"));
    const bool ok = c.db.transaction([&] {
        if (makeDefault &&
            (!c.db.exec(QStringLiteral("UPDATE patients SET is_default = 0 WHERE account_id = ?"), {c.accountId}) ||
             !c.db.exec(QStringLiteral("UPDATE patients SET is_default = 1 WHERE id = ?"), {id})))
            return false;
        if (sets.isEmpty()) return true;
        return c.db.exec(QStringLiteral("UPDATE patients SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                         values + QVariantList{id});
    });
    return ok ? ApiReply::ok() : ApiReply::error(QStringLiteral("500"), QStringLiteral("修改失败"));
}

ApiReply remove(ApiContext& c) {
    const qint64 id = patientIdOf(c, QStringLiteral("id"));
    const QVariantMap row = patientRow(c, id);
    if (row.isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    if (row.value(QStringLiteral("relation")).toInt() == 1) return refuse(QStringLiteral("不能删除本人"));
    const QString month = c.sandbox.clock().now().date().toString(QStringLiteral("yyyy-MM"));
    const qint64 done = c.db
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM patient_deletions WHERE account_id = ?"
                                                   " AND month = ?"),
                                    {c.accountId, month})
                            .toLongLong();
    if (done >= kMonthlyDeletions) return refuse(QStringLiteral("本月删除就诊人次数已达上限"));
    // An order still to be paid or visited names its patient and card from
    // here: the patient stays while one does.
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE patient_id = ? AND state IN ('unpaid', 'paid')"), {id})
            .toLongLong() > 0)
        return refuse(QStringLiteral("该就诊人有未完成的预约订单，不能删除"));
    const bool wasDefault = row.value(QStringLiteral("is_default")).toInt() != 0;
    const bool ok = c.db.transaction([&] {
        // Its past orders (cancelled, lapsed, visited) keep the name, card
        // and mobile they were made with (the orders area keeps them).
        return c.db.exec(QStringLiteral("DELETE FROM cards WHERE patient_id = ?"), {id}) &&
               c.db.exec(QStringLiteral("DELETE FROM patient_confirmations WHERE patient_id = ?"), {id}) &&
               c.db.exec(QStringLiteral("DELETE FROM patients WHERE id = ?"), {id}) &&
               // The account keeps a default patient: its own record, else the oldest.
               (!wasDefault ||
                c.db.exec(QStringLiteral("UPDATE patients SET is_default = 1 WHERE id = (SELECT id FROM patients"
                                         " WHERE account_id = ? ORDER BY relation = 1 DESC, id LIMIT 1)"),
                          {c.accountId})) &&
               c.db.exec(QStringLiteral("INSERT INTO patient_deletions (account_id, month) VALUES (?, ?)"),
                         {c.accountId, month});
    });
    return ok ? ApiReply::ok() : ApiReply::error(QStringLiteral("500"), QStringLiteral("删除失败"));
}

ApiReply lastUsedCard(ApiContext& c) {
    const qint64 id = patientIdOf(c, QStringLiteral("patientId"));
    if (patientRow(c, id).isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    const QString card = lastCard(c, id);
    if (card.isEmpty()) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("暂无就诊卡"));
    return ApiReply::ok({{QStringLiteral("cardNo"), card}});
}

qint64 nextUse(ApiContext& c) {
    return c.db.scalar(QStringLiteral("SELECT COALESCE(MAX(last_used), 0) + 1 FROM cards")).toLongLong();
}

ApiReply addCard(ApiContext& c) {
    const qint64 id = patientIdOf(c, QStringLiteral("patientId"));
    if (patientRow(c, id).isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    const QString card = c.text(QStringLiteral("medicalCard"));
    if (card.trimmed().isEmpty() || !ApiContext::isPlainText(card, 32)) return refuse(QStringLiteral("就诊卡号不正确"));
    const QString cardType = c.text(QStringLiteral("cardType"));
    if (cardType.trimmed().isEmpty() || !ApiContext::isPlainText(cardType, 8))
        return refuse(QStringLiteral("就诊卡类型不正确"));
    const QVariantMap owner = c.db.row(QStringLiteral("SELECT patient_id FROM cards WHERE card_no = ?"), {card});
    if (!owner.isEmpty() && owner.value(QStringLiteral("patient_id")).toLongLong() != id)
        return refuse(QStringLiteral("该就诊卡已绑定其他就诊人"));
    const bool ok = owner.isEmpty()
                        ? c.db.exec(QStringLiteral("INSERT INTO cards (card_no, patient_id, card_type, last_used)"
                                                   " VALUES (?, ?, ?, ?)"),
                                    {card, id, cardType, nextUse(c)})
                        : c.db.exec(QStringLiteral("UPDATE cards SET last_used = ? WHERE card_no = ?"), {nextUse(c), card});
    return ok ? ApiReply::ok() : ApiReply::error(QStringLiteral("500"), QStringLiteral("添加失败"));
}

ApiReply verifyCard(ApiContext& c) {
    const qint64 id = patientIdOf(c, QStringLiteral("patientId"));
    if (patientRow(c, id).isEmpty()) return refuse(QStringLiteral("就诊人不存在"));
    const QString card = c.text(QStringLiteral("cardNo"));
    if (!ApiContext::isPlainText(card, 32)) return refuse(QStringLiteral("就诊卡号不正确"));
    const qint64 owner =
        c.db.scalar(QStringLiteral("SELECT patient_id FROM cards WHERE card_no = ?"), {card}).toLongLong();
    if (owner != id) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("就诊卡号与就诊人不匹配"));
    c.db.exec(QStringLiteral("UPDATE cards SET last_used = ? WHERE card_no = ?"), {nextUse(c), card});
    return ApiReply::ok();
}

void registerPatientsApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/patient/list.json"), list, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/patient/getpatientbyid.json"), byId, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/patient/add.json"), add, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/patient/update.json"), update, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/patient/delete.json"), remove, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/card/getlastusedcard.json"), lastUsedCard, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/card/add.json"), addCard, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/card/verify.json"), verifyCard, ApiRoute::Login::Required);
}

} // namespace

Area patientsArea() {
    return {QStringLiteral("patients"),
            {
                // relation: 1 the account holder, 2 family, 3 friend, 4 relative.
                QStringLiteral("CREATE TABLE patients ("
                               // AUTOINCREMENT: a deleted patient's id never
                               // goes to a later patient (of any account).
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " account_id INTEGER NOT NULL,"
                               " name TEXT DEFAULT '',"
                               " card_no TEXT DEFAULT '',"
                               " mobile TEXT DEFAULT '',"
                               " sex INTEGER NOT NULL DEFAULT 0,"
                               " relation INTEGER NOT NULL DEFAULT 2,"
                               " verified INTEGER NOT NULL DEFAULT 1,"
                               " is_default INTEGER NOT NULL DEFAULT 0,"
                               " birthday TEXT DEFAULT '')"),
                QStringLiteral("CREATE INDEX patients_account ON patients (account_id)"),
                // A card number belongs to one patient; last_used orders the
                // cards by their last addition or check.
                QStringLiteral("CREATE TABLE cards ("
                               " card_no TEXT PRIMARY KEY,"
                               " patient_id INTEGER NOT NULL,"
                               " card_type TEXT NOT NULL DEFAULT '1',"
                               " last_used INTEGER NOT NULL DEFAULT 0)"),
                QStringLiteral("CREATE TABLE patient_deletions (account_id INTEGER NOT NULL, month TEXT NOT NULL)"),
                patientaccess::confirmationsTable(),
            },
            {QStringLiteral("patients.json"), QStringLiteral("cards.json")},
            registerPatientsApi};
}

} // namespace sandbox
