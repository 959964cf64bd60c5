// Orders: the order configuration of a clinic session for a patient
// (appointment and same-day), the pay mode of a visit type, the order SMS
// code, submission (appointment with that code, same-day without) and an
// order's detail.
//
// Rules: a configuration and a submission need a session that can be booked
// (status 4 with places left; same-day: today's session); a submission takes
// one place from the session and a session without places turns full
// (status 3) and refuses; an order starts unpaid; one patient holds at most
// one live (neither cancelled nor lapsed) order per session, which also
// refuses a submission sent twice. An order paid online waits 15 minutes on
// the sandbox clock for its money, then lapses (state 'lapsed', action 3, as
// the seeded lapsed orders): its place goes back to the session and it can
// no longer be paid. Orders lapse lazily, before each request. The appointment submission needs the order SMS
// code, single use, kept per patient and "extend" ("<hospitalId>_<shiftCaseId>");
// the fifth wrong code for it uses the code up.
//
// Seed: data/db/visit_types.json (visit types with their extra entries and
// pay mode) and data/db/orders.json, whose "created_time" counts back from
// the moment the seed is loaded (ms, 0 or less), so its unpaid orders are
// fresh at start.

#include "sandbox/api/SessionTimes.h"

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

namespace sandbox {

namespace {

ApiReply refuseOrder(const QString& message) { return ApiReply::error(QStringLiteral("1"), message); }

constexpr qint64 kUnpaidOrderLifetimeMs = 15 * 60 * 1000;
constexpr int kLapsedAction = 3;

void lapseOverdueOrders(Database& db, qint64 nowMs) {
    const QVariantList overdue = db.rows(QStringLiteral("SELECT order_no, shift_case_id FROM orders"
                                                        " WHERE state = 'unpaid' AND pay_mode = 1 AND created_time <= ?"),
                                         {nowMs - kUnpaidOrderLifetimeMs});
    for (const QVariant& row : overdue) {
        const QVariantMap order = row.toMap();
        db.transaction([&] {
            return db.exec(QStringLiteral("UPDATE orders SET state = 'lapsed', action = ? WHERE order_no = ? AND state = 'unpaid'"),
                           {kLapsedAction, order.value(QStringLiteral("order_no"))})
                && db.exec(QStringLiteral("UPDATE schedules SET order_num = order_num + 1,"
                                          " status = CASE WHEN status = 3 THEN 4 ELSE status END WHERE shift_case_id = ?"),
                           {order.value(QStringLiteral("shift_case_id"))});
        });
    }
}

// The seed's order times count back from when it was loaded.
void anchorSeededOrders(Database& db, qint64 loadedAtMs) {
    db.exec(QStringLiteral("UPDATE orders SET created_time = ? + created_time WHERE created_time <= 0"), {loadedAtMs});
}

QVariant parsedJson(const QVariant& column) {
    if (column.isNull() || column.toString().isEmpty()) return {};
    return kit::json::parse(column.toString().toUtf8()).value_or(QVariant());
}

// The patient's id as a whole decimal number, 0 when it is not one.
qint64 orderPatientId(ApiContext& c) {
    static const QRegularExpression form(QStringLiteral("^\\d{1,18}$"));
    const QString text = c.text(QStringLiteral("patientId"));
    return form.match(text).hasMatch() ? text.toLongLong() : 0;
}

QVariantMap orderPatient(ApiContext& c, qint64 id) {
    return c.db.row(QStringLiteral("SELECT * FROM patients WHERE id = ? AND account_id = ?"), {id, c.accountId});
}

QString clinicTypeName(int clinicType) {
    return clinicType == 0 ? QStringLiteral("专家门诊") : QStringLiteral("专科门诊");
}

QString absoluteAddress(ApiContext& c, const QString& address) {
    return address.startsWith(QLatin1Char('/')) ? c.sandbox.baseUrl() + address : address;
}

// One session with its doctor, department and campus.
QVariantMap sessionOf(ApiContext& c, const QString& shiftCaseId) {
    return c.db.row(
        QStringLiteral("SELECT s.shift_case_id, s.doctor_id, s.dept_id, s.day_offset, s.apm, s.clinic_type, s.price,"
                       " s.status, s.order_num, d.name AS doctor_name, d.photo, d.technical_title,"
                       " d.academic_title, p.name AS dept_name, c.hospital_id, c.hospital_name, c.address"
                       " FROM schedules s LEFT JOIN doctors d ON d.doctor_id = s.doctor_id"
                       " LEFT JOIN departments p ON p.dept_id = s.dept_id"
                       " LEFT JOIN campuses c ON c.hospital_flag = p.campus WHERE s.shift_case_id = ?"),
        {shiftCaseId});
}

QString visitDateOf(ApiContext& c, int dayOffset) {
    return c.sandbox.clock().now().date().addDays(dayOffset).toString(Qt::ISODate);
}

QString clinicAddressOf(const QVariantMap& s) {
    return QStringLiteral("门诊楼三楼 %1诊区").arg(s.value(QStringLiteral("dept_name")).toString());
}

// Why a session cannot be booked now; empty when it can.
QString unbookable(ApiContext& c, const QVariantMap& s, bool sameDay) {
    if (s.isEmpty()) return QStringLiteral("号源不存在");
    if (sameDay && s.value(QStringLiteral("day_offset")).toInt() != 0) return QStringLiteral("该号源不是当日号源");
    if (sessionIsOver(c.sandbox.clock(), s.value(QStringLiteral("day_offset")).toInt(), s.value(QStringLiteral("apm")).toString()))
        return QStringLiteral("该号源的就诊时间已过，请选择其他号源");
    const int status = s.value(QStringLiteral("status")).toInt();
    if (status == 3 || (status == 4 && s.value(QStringLiteral("order_num")).toInt() <= 0))
        return QStringLiteral("该号源已约满");
    if (status != 4) return QStringLiteral("该号源暂不可预约");
    return {};
}

// The time sections of a session: three a half-day; the third is full, and
// one whose time has passed is no longer available.
QVariantList timeSectionsOf(ApiContext& c, const QVariantMap& s) {
    const bool morning = s.value(QStringLiteral("apm")).toString() == QStringLiteral("上午");
    const QStringList ranges = morning
        ? QStringList{QStringLiteral("08:00-09:00"), QStringLiteral("09:00-10:00"), QStringLiteral("10:00-11:30")}
        : QStringList{QStringLiteral("13:30-14:30"), QStringLiteral("14:30-15:30"), QStringLiteral("15:30-16:30")};
    const QString id = s.value(QStringLiteral("shift_case_id")).toString();
    QVariantList out;
    for (int i = 0; i < ranges.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("timeId"), QStringLiteral("%1-%2").arg(id).arg(i + 1)},
                               {QStringLiteral("avaliable"),
                                i == 2 || sectionIsOver(c.sandbox.clock(), s.value(QStringLiteral("day_offset")).toInt(), ranges.at(i))
                                    ? QStringLiteral("0")
                                    : QStringLiteral("1")},
                               {QStringLiteral("timeSection"), ranges.at(i)}});
    return out;
}

QVariantList visitTypes(ApiContext& c) {
    QVariantList out;
    for (const QVariant& v : c.db.rows(QStringLiteral("SELECT * FROM visit_types ORDER BY sort"))) {
        const QVariantMap r = v.toMap();
        out.append(QVariantMap{{QStringLiteral("visitTypeId"), r.value(QStringLiteral("visit_type_id"))},
                               {QStringLiteral("visitTypeName"), r.value(QStringLiteral("name"))},
                               {QStringLiteral("selected"), r.value(QStringLiteral("selected")).toInt() != 0},
                               {QStringLiteral("requireEntrys"), parsedJson(r.value(QStringLiteral("entries")))}});
    }
    return out;
}

QVariantList payChannelList() {
    auto channel = [](const char* id, const char* name) {
        return QVariantMap{{QStringLiteral("payId"), QLatin1String(id)}, {QStringLiteral("payName"), QString::fromUtf8(name)}};
    };
    return {channel("alipay", "支付宝"), channel("wxpay", "微信支付"), channel("unionpay", "银联在线支付"),
            channel("cmbpay", "一网通支付")};
}

ApiReply orderConfig(ApiContext& c, bool sameDay) {
    const QVariantMap patient = orderPatient(c, orderPatientId(c));
    if (patient.isEmpty()) return refuseOrder(QStringLiteral("就诊人不存在"));
    const QVariantMap s = sessionOf(c, c.text(QStringLiteral("shiftCaseId")));
    const QString why = unbookable(c, s, sameDay);
    if (!why.isEmpty()) return refuseOrder(why);
    auto col = [&](const char* k) { return s.value(QLatin1String(k)); };
    const int clinicType = col("clinic_type").toInt();
    return ApiReply::ok({
        {QStringLiteral("hospDeptId"), col("dept_id")},
        {QStringLiteral("deptName"), col("dept_name")},
        {QStringLiteral("clinicFee"), col("price").toLongLong()},
        {QStringLiteral("clinicTypeId"), QString::number(clinicType)},
        {QStringLiteral("clinicType"), clinicTypeName(clinicType)},
        {QStringLiteral("clinicAddress"), clinicAddressOf(s)},
        {QStringLiteral("hospitalId"), col("hospital_id")},
        {QStringLiteral("hospitalName"), col("hospital_name")},
        {QStringLiteral("expertId"), col("doctor_id")},
        {QStringLiteral("expertName"), col("doctor_name")},
        {QStringLiteral("expertPhoto"), absoluteAddress(c, col("photo").toString())},
        {QStringLiteral("expertTechicalTitle"), col("technical_title")},
        {QStringLiteral("expertAcademicTitle"), col("academic_title")},
        {QStringLiteral("visitDate"), visitDateOf(c, col("day_offset").toInt())},
        {QStringLiteral("visitTime"), col("apm")},
        {QStringLiteral("fetchAddress"), QStringLiteral("门诊楼一楼自助机")},
        {QStringLiteral("fetchTime"), QStringLiteral("就诊当日开诊前 30 分钟")},
        {QStringLiteral("hasEsort"), 0},
        {QStringLiteral("payType"), QStringLiteral("alipay")},
        {QStringLiteral("mobile"), patient.value(QStringLiteral("mobile"))},
        {QStringLiteral("timeSections"), timeSectionsOf(c, s)},
        {QStringLiteral("requiredConfigs"), visitTypes(c)},
        {QStringLiteral("payChannels"), payChannelList()},
    });
}

// The pay mode of a visit type: 0 at the hospital, 1 online, 2 the patient
// chooses.
ApiReply payType(ApiContext& c) {
    const QVariant mode = c.db.scalar(QStringLiteral("SELECT pay_mode FROM visit_types WHERE visit_type_id = ?"),
                                      {c.text(QStringLiteral("visitType"))});
    if (!mode.isValid() || mode.isNull()) return refuseOrder(QStringLiteral("就诊类型不存在"));
    return ApiReply::ok({{QStringLiteral("payType"), mode.toInt()}});
}

// Order SMS codes are kept per patient and "extend": under the number
// "patient:<id>" with the extend as their type (the code itself goes to the
// patient's mobile).
QString smsTargetOf(qint64 patientId) { return QStringLiteral("patient:%1").arg(patientId); }

// "<hospitalId>_<shiftCaseId>" of an existing session.
bool validExtend(ApiContext& c, const QString& extend) {
    const int cut = extend.lastIndexOf(QLatin1Char('_'));
    if (cut <= 0) return false;
    const QVariantMap s = sessionOf(c, extend.mid(cut + 1));
    return !s.isEmpty() && s.value(QStringLiteral("hospital_id")).toString() == extend.left(cut);
}

// Wrong order codes are counted per patient and "extend"; the fifth wrong
// one uses the code up, so a code cannot be guessed by trying them all.
constexpr int kWrongCodesAllowed = 5;

QString takeOrderCode(ApiContext& c, qint64 patientId, const QString& extend) {
    const QString target = smsTargetOf(patientId);
    if (c.sandbox.sms().consume(target, extend, c.text(QStringLiteral("checkCode")))) {
        c.db.exec(QStringLiteral("DELETE FROM order_code_misses WHERE target = ? AND extend = ?"), {target, extend});
        return {};
    }
    const QString code = c.sandbox.sms().last(target, extend);
    if (code.isEmpty() || !c.sandbox.sms().isValid(target, extend, code)) return QStringLiteral("验证码错误或已失效");
    c.db.exec(QStringLiteral("INSERT INTO order_code_misses (target, extend, misses) VALUES (?, ?, 1)"
                             " ON CONFLICT (target, extend) DO UPDATE SET misses = misses + 1"),
              {target, extend});
    const int misses = c.db.scalar(QStringLiteral("SELECT misses FROM order_code_misses WHERE target = ? AND extend = ?"),
                                   {target, extend}).toInt();
    if (misses < kWrongCodesAllowed) return QStringLiteral("验证码错误或已失效");
    c.sandbox.sms().consume(target, extend, code);
    c.db.exec(QStringLiteral("DELETE FROM order_code_misses WHERE target = ? AND extend = ?"), {target, extend});
    return QStringLiteral("验证码错误次数过多，请重新获取验证码");
}

ApiReply orderCheckCode(ApiContext& c) {
    const qint64 patientId = orderPatientId(c);
    const QVariantMap patient = orderPatient(c, patientId);
    if (patient.isEmpty()) return refuseOrder(QStringLiteral("就诊人不存在"));
    const QString mobile = patient.value(QStringLiteral("mobile")).toString();
    if (mobile.isEmpty()) return refuseOrder(QStringLiteral("就诊人未填写手机号"));
    const QString extend = c.text(QStringLiteral("extend"));
    if (!validExtend(c, extend)) return refuseOrder(QStringLiteral("预约信息有误"));
    const SmsCodes::Issued issued = c.sandbox.issueSmsCode(smsTargetOf(patientId), extend, mobile);
    if (issued.tooSoon) return ApiReply::flagged(QStringLiteral("2"), QStringLiteral("验证码发送过于频繁，请稍后再试"));
    if (issued.dailyCap) return refuseOrder(SmsCodes::dailyCapMessage());
    // A new code starts its own count of wrong tries.
    c.db.exec(QStringLiteral("DELETE FROM order_code_misses WHERE target = ? AND extend = ?"),
              {smsTargetOf(patientId), extend});
    return ApiReply::ok();
}

enum class Refund { None, Pending, Done };

QString orderStatusText(const QString& state, int payMode, Refund refund) {
    QString text;
    if (state == QStringLiteral("paid")) text = QStringLiteral("已支付");
    else if (state == QStringLiteral("cancelled")) text = QStringLiteral("已取消");
    else if (state == QStringLiteral("visited")) text = QStringLiteral("已就诊");
    else if (state == QStringLiteral("lapsed")) text = QStringLiteral("已过期");
    else text = payMode == 1 ? QStringLiteral("待支付") : QStringLiteral("预约成功（到院支付）");
    // Money of the order going back, whatever its state: "退款中" while
    // one refund is under way, "已退款" once all are done.
    if (refund == Refund::Pending) text += QStringLiteral("（退款中）");
    else if (refund == Refund::Done) text += QStringLiteral("（已退款）");
    return text;
}

// The filled entries of a submission by name; refuses a required entry left
// out, a typed value that does not match its pattern, or an unknown type.
QString checkEntries(ApiContext& c, const QString& visitType, int* payMode) {
    const QVariantMap type = c.db.row(QStringLiteral("SELECT * FROM visit_types WHERE visit_type_id = ?"), {visitType});
    if (type.isEmpty()) return QStringLiteral("就诊类型不存在");
    *payMode = type.value(QStringLiteral("pay_mode")).toInt();
    QHash<QString, QString> given;
    for (const QVariant& v : c.param(QStringLiteral("requiredDatas")).toList()) {
        const QVariantMap item = v.toMap();
        given.insert(kit::stringValue(item.value(QStringLiteral("name"))), kit::stringValue(item.value(QStringLiteral("value"))));
    }
    for (const QVariant& v : parsedJson(type.value(QStringLiteral("entries"))).toList()) {
        const QVariantMap entry = v.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString memo = entry.value(QStringLiteral("memo")).toString();
        const int kind = entry.value(QStringLiteral("type")).toInt();
        const QString value = given.value(name);
        if (value.isEmpty()) {
            if (entry.value(QStringLiteral("require")).toBool() && (kind == 0 || kind == 2))
                return (kind == 0 ? QStringLiteral("请填写%1") : QStringLiteral("请选择%1")).arg(memo);
            continue;
        }
        const QString pattern = entry.value(QStringLiteral("validator")).toString();
        if (kind == 0 && !pattern.isEmpty()) {
            const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
            if (!re.match(value).hasMatch()) return QStringLiteral("请填写正确的%1").arg(memo);
        }
    }
    return {};
}

QString newOrderNo(ApiContext& c) {
    const qint64 next = c.db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) + 1 FROM orders")).toLongLong();
    return c.sandbox.clock().now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

ApiReply submitOrder(ApiContext& c, bool sameDay) {
    const qint64 patientId = orderPatientId(c);
    const QVariantMap patient = orderPatient(c, patientId);
    if (patient.isEmpty()) return refuseOrder(QStringLiteral("就诊人不存在"));
    if (!ApiContext::isPlainText(c.text(QStringLiteral("backupMobile")), 20)) return refuseOrder(QStringLiteral("手机号码不正确"));
    const QString shiftCaseId = c.text(QStringLiteral("shiftCaseId"));
    const QVariantMap s = sessionOf(c, shiftCaseId);
    const QString why = unbookable(c, s, sameDay);
    if (!why.isEmpty()) return refuseOrder(why);
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE patient_id = ? AND shift_case_id = ?"
                                   " AND state NOT IN ('cancelled', 'lapsed')"),
                    {patientId, shiftCaseId})
            .toInt() > 0)
        return refuseOrder(QStringLiteral("该就诊人已预约此号源，请勿重复预约"));
    int visitPayMode = 0;
    const QString entriesWrong = checkEntries(c, c.text(QStringLiteral("visitType")), &visitPayMode);
    if (!entriesWrong.isEmpty()) return refuseOrder(entriesWrong);
    const qint64 payMode = c.integer(QStringLiteral("payType"), -1);
    if ((payMode != 0 && payMode != 1) || (visitPayMode != 2 && payMode != visitPayMode))
        return refuseOrder(QStringLiteral("支付方式有误"));
    QString timeSection;
    bool sectionOpen = false;
    const QString timeId = c.text(QStringLiteral("timeSectionId"));
    for (const QVariant& v : timeSectionsOf(c, s)) {
        if (v.toMap().value(QStringLiteral("timeId")).toString() != timeId) continue;
        timeSection = v.toMap().value(QStringLiteral("timeSection")).toString();
        sectionOpen = v.toMap().value(QStringLiteral("avaliable")).toString() != QLatin1String("0");
    }
    if (!timeId.isEmpty() && timeSection.isEmpty()) return refuseOrder(QStringLiteral("就诊时段有误"));
    if (!timeId.isEmpty() && sectionIsOver(c.sandbox.clock(), s.value(QStringLiteral("day_offset")).toInt(), timeSection))
        return refuseOrder(QStringLiteral("该时段的就诊时间已过，请选择其他时段"));
    // The app lists every section; one the session has no room in is refused here.
    if (!timeId.isEmpty() && !sectionOpen) return refuseOrder(QStringLiteral("该时段已约满，请选择其他时段"));
    if (!sameDay) {
        const QString extend = c.text(QStringLiteral("hospitalId")) + QLatin1Char('_') + shiftCaseId;
        if (const QString wrong = takeOrderCode(c, patientId, extend); !wrong.isEmpty()) return refuseOrder(wrong);
    }

    const QString orderNo = newOrderNo(c);
    const QString clinicDate = visitDateOf(c, s.value(QStringLiteral("day_offset")).toInt());
    const QString apm = s.value(QStringLiteral("apm")).toString();
    const QString payKey = payMode == 0 ? QStringLiteral("afterpay") : QStringLiteral("alipay");
    const bool saved = c.db.transaction([&] {
        const int left = c.db.scalar(QStringLiteral("SELECT order_num FROM schedules WHERE shift_case_id = ?"),
                                     {shiftCaseId}).toInt();
        if (left <= 0) return false;
        return c.db.exec(QStringLiteral("UPDATE schedules SET order_num = ?, status = CASE WHEN ? <= 0 THEN 3 ELSE status END"
                                        " WHERE shift_case_id = ?"),
                         {left - 1, left - 1, shiftCaseId})
            && c.db.exec(
                QStringLiteral("INSERT INTO orders (order_no, account_id, patient_id, shift_case_id, order_type, visit_type,"
                               " time_section_id, time_section, required_datas, pay_mode, pay_type, amount, state, action,"
                               " created_time, clinic_date, clinic_time, backup_mobile)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'unpaid', ?, ?, ?, ?, ?)"),
                {orderNo, c.accountId, patientId, shiftCaseId, sameDay ? 2 : 1, c.text(QStringLiteral("visitType")),
                 timeId, timeSection,
                 QString::fromUtf8(kit::json::serialize(c.param(QStringLiteral("requiredDatas")).toList())), payMode,
                 payKey, s.value(QStringLiteral("price")).toLongLong(), payMode == 1 ? 1 : 2,
                 c.sandbox.clock().nowMs(), clinicDate, apm, c.text(QStringLiteral("backupMobile"))});
    });
    if (!saved) return refuseOrder(QStringLiteral("该号源已约满"));
    return ApiReply::ok({{QStringLiteral("orderNo"), orderNo},
                         {QStringLiteral("clinicAddress"), clinicAddressOf(s)},
                         {QStringLiteral("orderDate"), c.sandbox.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                         {QStringLiteral("clinicDate"), clinicDate},
                         {QStringLiteral("clinicTime"), timeSection.isEmpty() ? apm : apm + QLatin1Char(' ') + timeSection},
                         {QStringLiteral("fetchAddress"), QStringLiteral("门诊楼一楼自助机")},
                         {QStringLiteral("orderMsg"), payMode == 1 ? QStringLiteral("请在 15 分钟内完成支付")
                                                                   : QStringLiteral("请于就诊当日到院缴费取号")},
                         {QStringLiteral("needPay"), payMode == 1}});
}

ApiReply orderDetail(ApiContext& c) {
    const QVariantMap o = c.db.row(QStringLiteral("SELECT * FROM orders WHERE order_no = ? AND account_id = ?"),
                                   {c.text(QStringLiteral("orderNo")), c.accountId});
    if (o.isEmpty()) return refuseOrder(QStringLiteral("订单不存在"));
    auto col = [&](const char* k) { return o.value(QLatin1String(k)); };
    const QVariantMap s = sessionOf(c, col("shift_case_id").toString());
    // The patient as the order was made for it (changed or deleted since or not).
    const QVariantMap patient{{QStringLiteral("name"), col("patient_name")},
                              {QStringLiteral("card_no"), col("patient_card_no")},
                              {QStringLiteral("mobile"), col("patient_mobile")}};
    const int clinicType = s.value(QStringLiteral("clinic_type")).toInt();
    const QString visitTypeName =
        c.db.scalar(QStringLiteral("SELECT name FROM visit_types WHERE visit_type_id = ?"), {col("visit_type")}).toString();
    const QString state = col("state").toString();
    // The order's refunds (the payment area's table): a paid order
    // cancelled, a second payment, a payment after it lapsed or of another
    // amount. Each is done once the sandbox clock passed its done time.
    const QVariantMap refunds = c.db.row(QStringLiteral("SELECT COUNT(*) AS n, SUM(CASE WHEN done_time > ? THEN 1 ELSE 0 END) AS pending"
                                                        " FROM refunds WHERE order_no = ?"),
                                         {c.sandbox.clock().nowMs(), col("order_no")});
    const Refund refund = refunds.value(QStringLiteral("n")).toInt() == 0 ? Refund::None
                          : refunds.value(QStringLiteral("pending")).toInt() > 0 ? Refund::Pending
                                                                                   : Refund::Done;
    QVariantMap detail{
        {QStringLiteral("orderNo"), col("order_no")},
        {QStringLiteral("orderType"), col("order_type").toInt()},
        {QStringLiteral("orderStatus"), orderStatusText(state, col("pay_mode").toInt(), refund)},
        {QStringLiteral("action"), col("action").toInt()},
        // Whether the order's money was taken and is kept: what "paid" means
        // to the app, whatever the action offers (an order paid at the
        // hospital may be cancelled unpaid).
        {QStringLiteral("paid"), (state == QLatin1String("paid") || state == QLatin1String("visited")) && !col("paid_time").isNull()},
        {QStringLiteral("shiftCaseId"), col("shift_case_id")},
        {QStringLiteral("patientId"), QString::number(col("patient_id").toLongLong())},
        {QStringLiteral("createdTime"),
         QDateTime::fromMSecsSinceEpoch(col("created_time").toLongLong(), QTimeZone(8 * 3600))
             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("clinicFee"), col("amount").toLongLong()},
        {QStringLiteral("payType"), col("pay_type")},
        {QStringLiteral("payTypeName"), col("pay_mode").toInt() == 1 ? QStringLiteral("在线支付") : QStringLiteral("到院支付")},
        {QStringLiteral("clinicDate"), col("clinic_date")},
        {QStringLiteral("clinicTime"), col("clinic_time")},
        {QStringLiteral("visitType"), visitTypeName},
        {QStringLiteral("hospDeptId"), s.value(QStringLiteral("dept_id"))},
        {QStringLiteral("hospDeptName"), s.value(QStringLiteral("dept_name"))},
        {QStringLiteral("deptName"), s.value(QStringLiteral("dept_name"))},
        {QStringLiteral("clinicTypeId"), QString::number(clinicType)},
        {QStringLiteral("clinicType"), clinicTypeName(clinicType)},
        {QStringLiteral("clinicAddress"), clinicAddressOf(s)},
        {QStringLiteral("hospitalId"), s.value(QStringLiteral("hospital_id"))},
        {QStringLiteral("hospitalName"), s.value(QStringLiteral("hospital_name"))},
        {QStringLiteral("hospitalAddress"), s.value(QStringLiteral("address"))},
        {QStringLiteral("expertId"), s.value(QStringLiteral("doctor_id"))},
        {QStringLiteral("expertName"), s.value(QStringLiteral("doctor_name"))},
        {QStringLiteral("expertPhoto"), absoluteAddress(c, s.value(QStringLiteral("photo")).toString())},
        {QStringLiteral("expertTechicalTitle"), s.value(QStringLiteral("technical_title"))},
        {QStringLiteral("expertAcademicTitle"), s.value(QStringLiteral("academic_title"))},
        {QStringLiteral("fetchAddress"), QStringLiteral("门诊楼一楼自助机")},
        {QStringLiteral("name"), patient.value(QStringLiteral("name"))},
        {QStringLiteral("cardNo"), patient.value(QStringLiteral("card_no"))},
        {QStringLiteral("mobile"), patient.value(QStringLiteral("mobile"))},
    };
    for (const auto& [key, column] : {std::pair{"clinicNo", "clinic_no"}, std::pair{"hospEserialNo", "hosp_eserial_no"},
                                      std::pair{"waitEserialNo", "wait_eserial_no"}})
        if (!col(column).isNull()) detail.insert(QLatin1String(key), col(column));
    return ApiReply::ok(detail);
}

void registerOrdersApi(ApiRoutes& routes) {
    const auto signedIn = ApiRoute::Login::Required;
    routes.add(QStringLiteral("/order/orderconfig/getconfig.json"), [](ApiContext& c) { return orderConfig(c, false); },
               signedIn);
    routes.add(QStringLiteral("/order/orderconfig/getconfigfordengho.json"),
               [](ApiContext& c) { return orderConfig(c, true); }, signedIn);
    routes.add(QStringLiteral("/pay/getpaytype.json"), payType, signedIn);
    routes.add(QStringLiteral("/order/ordermsg/getcheckcode.json"), orderCheckCode, signedIn);
    routes.add(QStringLiteral("/order/submitorder/submit.json"), [](ApiContext& c) { return submitOrder(c, false); },
               signedIn);
    routes.add(QStringLiteral("/order/submitorder/submitorderfordengho.json"),
               [](ApiContext& c) { return submitOrder(c, true); }, signedIn);
    routes.add(QStringLiteral("/order/orderinfo/detail.json"), orderDetail, signedIn);
}

} // namespace

Area ordersArea() {
    return {QStringLiteral("orders"),
            {
                // Visit types of every session's order form: their extra entries
                // (JSON, the reply's "requireEntrys") and pay mode (0 at the
                // hospital, 1 online, 2 the patient chooses).
                QStringLiteral("CREATE TABLE visit_types ("
                               " visit_type_id TEXT PRIMARY KEY,"
                               " name TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0,"
                               " selected INTEGER NOT NULL DEFAULT 0,"
                               " pay_mode INTEGER NOT NULL DEFAULT 1,"
                               " entries TEXT)"),
                // One order. state: 'unpaid' (every new order), 'paid',
                // 'cancelled', 'visited', 'lapsed'; action: what the order
                // detail offers (1 pay or cancel, 2 cancel, 4 and 10 book
                // again). Times are ms on the sandbox clock.
                QStringLiteral("CREATE TABLE orders ("
                               " order_no TEXT PRIMARY KEY,"
                               " account_id INTEGER NOT NULL,"
                               " patient_id INTEGER NOT NULL,"
                               " shift_case_id TEXT NOT NULL,"
                               " order_type INTEGER NOT NULL DEFAULT 1,"      // 1 appointment, 2 same-day
                               " visit_type TEXT,"
                               " time_section_id TEXT,"
                               " time_section TEXT,"
                               " required_datas TEXT,"                        // JSON list of {"name","value"}
                               " pay_mode INTEGER NOT NULL DEFAULT 1,"        // 0 at the hospital, 1 online
                               " pay_type TEXT,"                              // channel key, or 'afterpay'
                               " amount INTEGER NOT NULL DEFAULT 0,"          // fen
                               " state TEXT NOT NULL DEFAULT 'unpaid',"
                               " action INTEGER NOT NULL DEFAULT 1,"
                               " trade_no TEXT,"                              // the pay channel's transaction
                               " paid_channel TEXT,"
                               " paid_time INTEGER,"
                               " cancelled_time INTEGER,"
                               " created_time INTEGER NOT NULL,"
                               " clinic_date TEXT,"
                               " clinic_time TEXT,"
                               " backup_mobile TEXT,"
                               " clinic_no TEXT,"
                               " hosp_eserial_no TEXT,"
                               " wait_eserial_no TEXT,"
                               // The patient's name, ID card and mobile as the
                               // order was made (orders_patient_as_ordered).
                               " patient_name TEXT,"
                               " patient_card_no TEXT,"
                               " patient_mobile TEXT)"),
                QStringLiteral("CREATE INDEX orders_account ON orders (account_id)"),
                // Every order, however it is made (submitted, seeded, made by a
                // control), keeps its patient as it was then, when that patient
                // is the ordering account's: the detail never joins a patient
                // row that may change or be deleted.
                QStringLiteral("CREATE TRIGGER orders_patient_as_ordered AFTER INSERT ON orders"
                               " WHEN NEW.patient_name IS NULL BEGIN"
                               " UPDATE orders SET (patient_name, patient_card_no, patient_mobile) ="
                               " (SELECT name, card_no, mobile FROM patients WHERE id = NEW.patient_id"
                               " AND account_id = NEW.account_id)"
                               " WHERE order_no = NEW.order_no; END"),
                // Wrong order codes typed for the latest code of a patient and
                // "extend" ("patient:<id>", "<hospitalId>_<shiftCaseId>").
                QStringLiteral("CREATE TABLE order_code_misses ("
                               " target TEXT NOT NULL,"
                               " extend TEXT NOT NULL,"
                               " misses INTEGER NOT NULL DEFAULT 0,"
                               " PRIMARY KEY (target, extend))"),
                // One live order per patient and session.
                QStringLiteral("CREATE UNIQUE INDEX orders_one_per_session ON orders (patient_id, shift_case_id)"
                               " WHERE state NOT IN ('cancelled', 'lapsed')"),
            },
            {QStringLiteral("visit_types.json"), QStringLiteral("orders.json")},
            registerOrdersApi,
            nullptr,
            nullptr,
            anchorSeededOrders,
            lapseOverdueOrders};
}

} // namespace sandbox
