// Medical records: a patient's reports (lab reports, and the check-up kinds
// pathology, ultrasound and radiology), their scanned pages and their text.
//
// Rules: every path is for a signed-in account and only about its own
// patients; a report of another account's patient does not exist for the
// caller. A report keeps the account its patient belonged to when it was
// filed, and every read checks it beside the patient's own account; a patient
// to be confirmed is read only once the account has confirmed it
// (PatientAccess.h). A report list names its patient by "patientId" (with,
// when given, a visit card of that patient), or by a visit card and the
// patient's name (the card-number query). Lists hold the reports of the last
// 90 days on the sandbox clock, in the order they were filed (the app orders
// them). A report's pages are answered as full addresses of the GET service
// "/reportpages/<link>-<n>.svg" on the HTTPS port: the link is drawn for that
// one answer, lives kLinkLifetimeMs (kLinksPerAccount an account at most,
// the oldest going first), and opens the pages only with a live
// session of the account it was drawn for (the "authentication" header, which
// the app's picture loader sends to the back-end's own address). The drawn
// pages are files named by the report's page_key, which never leaves the
// back-end; the service fills the report's times into them. Check-up detail
// requests name the hospital ("hospitalId" of a campus).
//
// Seed: data/db/reports.json and the pages under data/reports/, both written
// by scripts/make-records-seed. Report times count back from 08:30 of the
// day the seed is loaded (ms, 0 or less; SeedTimes.h).

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/PatientAccess.h"
#include "sandbox/Sandbox.h"
#include "sandbox/api/SeedTimes.h"

#include "kit/foundation/Json.h"

#include <QFile>
#include <QRandomGenerator>
#include <optional>
#include <QRegularExpression>
#include <QTimeZone>

namespace sandbox {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr qint64 kListWindowMs = 90 * kDayMs;
// How long the page addresses of one answer open the pages.
constexpr qint64 kLinkLifetimeMs = 30LL * 60 * 1000;
// Live page links kept per account (and so for each of its sessions): a
// newer answer's link makes the oldest one go.
constexpr int kLinksPerAccount = 100;

ApiReply refuseRecords(const QString& message) { return ApiReply::error(QStringLiteral("1"), message); }

QString timeText(qint64 ms, const QString& format = QStringLiteral("yyyy-MM-dd HH:mm:ss")) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(8 * 3600)).toString(format);
}

const QStringList& checkupKinds() {
    static const QStringList kinds = {QStringLiteral("report_pathology"), QStringLiteral("report_b"),
                                      QStringLiteral("report_radiate")};
    return kinds;
}

// The patient a list is asked for, or the refusal.
std::optional<ApiReply> subjectOf(ApiContext& c, QVariantMap& patient) {
    const QString card = c.text(QStringLiteral("cardNo"));
    if (c.has(QStringLiteral("patientId")) && !c.text(QStringLiteral("patientId")).isEmpty()) {
        patient = patientaccess::ownPatient(c);
        if (patient.isEmpty()) return refuseRecords(QStringLiteral("就诊人不存在"));
        if (!card.isEmpty()) {
            const QVariant owner = c.db.scalar(QStringLiteral("SELECT patient_id FROM cards WHERE card_no = ?"), {card});
            if (owner.toLongLong() != patient.value(QStringLiteral("id")).toLongLong())
                return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("就诊卡号与就诊人不匹配"));
        }
        return patientaccess::refusal(c, patient);
    }
    // The card-number query: the card of one of the account's patients, with
    // that patient's name.
    const QString name = c.text(QStringLiteral("name"));
    if (card.isEmpty()) return refuseRecords(QStringLiteral("请输入就诊卡号"));
    if (name.isEmpty()) return refuseRecords(QStringLiteral("请输入姓名"));
    patient = c.db.row(QStringLiteral("SELECT p.* FROM cards c JOIN patients p ON p.id = c.patient_id"
                                      " WHERE c.card_no = ? AND p.account_id = ?"),
                       {card, c.accountId});
    if (patient.isEmpty() || patient.value(QStringLiteral("name")).toString() != name)
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("就诊卡号与姓名不匹配"));
    return patientaccess::refusal(c, patient);
}

QVariantMap listItem(const QVariantMap& row) {
    return {{QStringLiteral("reportId"), row.value(QStringLiteral("report_id"))},
            {QStringLiteral("reportName"), row.value(QStringLiteral("report_name"))},
            {QStringLiteral("reportTime"), timeText(row.value(QStringLiteral("report_time")).toLongLong())},
            {QStringLiteral("reportType"), row.value(QStringLiteral("report_type"))},
            {QStringLiteral("markRead"), row.value(QStringLiteral("mark_read"))}};
}

ApiReply reportList(ApiContext& c, const QString& subType) {
    QVariantMap patient;
    if (auto refusal = subjectOf(c, patient)) return *refusal;
    const qint64 now = c.sandbox.clock().nowMs();
    QVariantList items;
    for (const QVariant& row : c.db.rows(QStringLiteral("SELECT * FROM reports WHERE patient_id = ? AND account_id = ?"
                                                        " AND COALESCE(sub_type, '') = COALESCE(?, '')"
                                                        " AND report_time > ? AND report_time <= ? ORDER BY rowid"),
                                         {patient.value(QStringLiteral("id")), c.accountId, subType,
                                          now - kListWindowMs, now}))
        items.append(listItem(row.toMap()));
    return ApiReply::ok({{QStringLiteral("userName"), patient.value(QStringLiteral("name"))},
                         {QStringLiteral("pageNo"), 1},
                         {QStringLiteral("pageSize"), items.size()},
                         {QStringLiteral("pageCount"), 1},
                         {QStringLiteral("recordCount"), items.size()},
                         {QStringLiteral("items"), items}});
}

ApiReply labList(ApiContext& c) { return reportList(c, QString()); }

ApiReply checkupList(ApiContext& c) {
    const QString kind = c.text(QStringLiteral("reportSubType"));
    if (!checkupKinds().contains(kind)) return refuseRecords(QStringLiteral("报告类型不存在"));
    return reportList(c, kind);
}

// The caller's report of that kind named by "reportId" (number or text), or
// the refusal.
std::optional<ApiReply> ownReport(ApiContext& c, bool checkup, QVariantMap& report) {
    const QString id = c.text(QStringLiteral("reportId"));
    const QVariantMap row =
        id.isEmpty() ? QVariantMap()
                     : c.db.row(QStringLiteral("SELECT * FROM reports WHERE CAST(report_id AS TEXT) = ? AND account_id = ? AND %1")
                                    .arg(checkup ? QStringLiteral("COALESCE(sub_type, '') <> ''")
                                                 : QStringLiteral("COALESCE(sub_type, '') = ''")),
                                {id, c.accountId});
    const QString refusal = patientaccess::recordRefusal(c.db, c.accountId, row, QStringLiteral("报告单不存在"));
    if (!refusal.isEmpty()) return refuseRecords(refusal);
    report = row;
    return std::nullopt;
}

bool knownHospital(ApiContext& c) {
    const QString id = c.text(QStringLiteral("hospitalId"));
    return !id.isEmpty() && c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM campuses WHERE hospital_id = ?"), {id}).toInt() > 0;
}

// A new link to the report's pages for the caller, for this answer alone;
// links past their time go, and so do the account's oldest beyond
// kLinksPerAccount (rowids grow with each link).
QString newPageLink(ApiContext& c, const QVariantMap& report) {
    const qint64 now = c.sandbox.clock().nowMs();
    c.db.exec(QStringLiteral("DELETE FROM report_links WHERE expires_at <= ?"), {now});
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString link = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    c.db.exec(QStringLiteral("INSERT INTO report_links (link, report_id, account_id, expires_at) VALUES (?, ?, ?, ?)"),
              {link, report.value(QStringLiteral("report_id")), c.accountId, now + kLinkLifetimeMs});
    c.db.exec(QStringLiteral("DELETE FROM report_links WHERE account_id = ? AND rowid <= (SELECT rowid FROM report_links"
                             " WHERE account_id = ? ORDER BY rowid DESC LIMIT 1 OFFSET ?)"),
              {c.accountId, c.accountId, kLinksPerAccount});
    return link;
}

QVariantMap pictureRecord(ApiContext& c, const QVariantMap& report) {
    QStringList addresses;
    const QString link = newPageLink(c, report);
    const int count = report.value(QStringLiteral("page_count")).toInt();
    for (int n = 1; n <= count; ++n)
        addresses.append(c.sandbox.baseUrl() + QStringLiteral("/reportpages/%1-%2.svg").arg(link).arg(n));
    return {{QStringLiteral("fileItemPath"), addresses.join(QLatin1Char(','))},
            {QStringLiteral("isStore"), 0},
            {QStringLiteral("reportTime"), timeText(report.value(QStringLiteral("report_time")).toLongLong())},
            {QStringLiteral("reportName"), report.value(QStringLiteral("report_name"))}};
}

void markRead(ApiContext& c, const QVariantMap& report) {
    c.db.exec(QStringLiteral("UPDATE reports SET mark_read = 1 WHERE rowid = (SELECT rowid FROM reports"
                             " WHERE CAST(report_id AS TEXT) = ?)"),
              {report.value(QStringLiteral("report_id")).toString()});
}

ApiReply labPictures(ApiContext& c) {
    QVariantMap report;
    if (auto refusal = ownReport(c, false, report)) return *refusal;
    markRead(c, report);
    return ApiReply::ok(pictureRecord(c, report));
}

ApiReply checkupPictures(ApiContext& c) {
    if (!knownHospital(c)) return refuseRecords(QStringLiteral("医院不存在"));
    QVariantMap report;
    if (auto refusal = ownReport(c, true, report)) return *refusal;
    markRead(c, report);
    return ApiReply::ok({{QStringLiteral("checkupReportPicItem"), pictureRecord(c, report)}});
}

ApiReply textOf(ApiContext& c, const QVariantMap& report) {
    QVariantMap data =
        kit::json::parse(report.value(QStringLiteral("detail")).toString().toUtf8()).value_or(QVariant()).toMap();
    data.insert(QStringLiteral("samplingTime"), timeText(report.value(QStringLiteral("sampled_time")).toLongLong(),
                                                         QStringLiteral("yyyy-MM-dd HH:mm")));
    markRead(c, report);
    return ApiReply::ok(data);
}

ApiReply labText(ApiContext& c) {
    QVariantMap report;
    if (auto refusal = ownReport(c, false, report)) return *refusal;
    return textOf(c, report);
}

ApiReply checkupText(ApiContext& c) {
    if (!knownHospital(c)) return refuseRecords(QStringLiteral("医院不存在"));
    QVariantMap report;
    if (auto refusal = ownReport(c, true, report)) return *refusal;
    return textOf(c, report);
}

// GET /reportpages/<link>-<n>.svg: page n of the report a live link leads
// to, its times filled in; only with a live session of the link's account
// (403 without), while the account may still read the report.
HttpResponse reportPage(const HttpRequest& request, Sandbox& sandbox) {
    static const QRegularExpression form(QStringLiteral("^/reportpages/([0-9a-f]{32})-(\\d{1,3})\\.svg$"));
    const QRegularExpressionMatch match = form.match(request.path);
    if (!match.hasMatch()) return HttpResponse::error(404, QStringLiteral("no such page"));
    Database& db = sandbox.db();
    const QVariantMap link = db.row(QStringLiteral("SELECT * FROM report_links WHERE link = ? AND expires_at > ?"),
                                    {match.captured(1), sandbox.clock().nowMs()});
    if (link.isEmpty()) return HttpResponse::error(404, QStringLiteral("no such page"));
    qint64 accountId = 0;
    if (sandbox.sessions().state(QString::fromUtf8(request.header("authentication")), &accountId)
            != Sessions::State::Active
        || accountId != link.value(QStringLiteral("account_id")).toLongLong())
        return HttpResponse::error(403, QStringLiteral("the report's pages need its holder's session"));
    const QVariantMap report =
        db.row(QStringLiteral("SELECT * FROM reports WHERE report_id = ?"), {link.value(QStringLiteral("report_id"))});
    const int n = match.captured(2).toInt();
    const bool readable = patientaccess::recordRefusal(db, accountId, report, QStringLiteral("no such page")).isEmpty();
    if (!readable || n < 1 || n > report.value(QStringLiteral("page_count")).toInt())
        return HttpResponse::error(404, QStringLiteral("no such page"));
    static const QRegularExpression keyForm(QStringLiteral("^[0-9a-f]{16}$"));
    const QString key = report.value(QStringLiteral("page_key")).toString();
    if (!keyForm.match(key).hasMatch()) return HttpResponse::error(404, QStringLiteral("no such page"));
    QFile file(sandbox.options().seedDir + QStringLiteral("/reports/%1-%2.svg").arg(key).arg(n));
    if (!file.open(QIODevice::ReadOnly)) return HttpResponse::error(404, QStringLiteral("no such page"));
    QByteArray page = file.readAll();
    page.replace("@REPORT_TIME@",
                 timeText(report.value(QStringLiteral("report_time")).toLongLong(), QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8());
    page.replace("@SAMPLED_TIME@",
                 timeText(report.value(QStringLiteral("sampled_time")).toLongLong(), QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8());
    return HttpResponse::bytes(page, "image/svg+xml");
}

void registerRecordsApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/report/list.json"), labList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/checkupreport/list.json"), checkupList, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/report/picdetail.json"), labPictures, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/checkupreport/picdetail.json"), checkupPictures, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/report/textdetail.json"), labText, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/checkupreport/textdetail.json"), checkupText, ApiRoute::Login::Required);
}

void registerRecordsServices(HttpRoutes& routes) {
    routes.add("GET", QStringLiteral("/reportpages/*"), reportPage);
}

// The seed's report times count back from the hospital's morning of the day
// it was loaded (SeedTimes.h); each seeded report was filed for the account
// its patient belongs to.
void anchorSeededReports(Database& db, qint64 loadedAtMs) {
    const qint64 origin = seededRecordsOrigin(loadedAtMs);
    db.exec(QStringLiteral("UPDATE reports SET report_time = ? + report_time, sampled_time = ? + sampled_time"
                           " WHERE report_time <= 0"),
            {origin, origin});
    patientaccess::fillSeededAccounts(db, QStringLiteral("reports"));
}

} // namespace

Area recordsArea() {
    return {QStringLiteral("records"),
            {
                // report_id keeps its JSON type (lab reports are numbered,
                // check-up reports have text ids); sub_type is empty (or
                // null) for lab reports; page_key names the report's drawn pages; detail is
                // the report's text (JSON).
                // account_id: the account the patient belonged to when the
                // report was filed (for the seed: when it was loaded).
                QStringLiteral("CREATE TABLE reports ("
                               " report_id PRIMARY KEY,"
                               " patient_id INTEGER NOT NULL,"
                               " account_id INTEGER,"
                               " card_no TEXT DEFAULT '',"
                               " sub_type TEXT,"
                               " report_name TEXT NOT NULL,"
                               " report_time INTEGER NOT NULL,"
                               " sampled_time INTEGER NOT NULL,"
                               " report_type INTEGER NOT NULL DEFAULT 1,"
                               " mark_read INTEGER NOT NULL DEFAULT 0,"
                               " page_key TEXT NOT NULL UNIQUE,"
                               " page_count INTEGER NOT NULL DEFAULT 0,"
                               " detail TEXT)"),
                QStringLiteral("CREATE INDEX reports_patient ON reports (patient_id, sub_type)"),
                // Page addresses handed out: a random link per answer, for one
                // account, until expires_at (ms on the sandbox clock).
                QStringLiteral("CREATE TABLE report_links ("
                               " link TEXT PRIMARY KEY,"
                               " report_id NOT NULL,"
                               " account_id INTEGER NOT NULL,"
                               " expires_at INTEGER NOT NULL)"),
                // Links past their time go by expires_at; an account's
                // oldest go by its rowids.
                QStringLiteral("CREATE INDEX report_links_expiry ON report_links (expires_at)"),
                QStringLiteral("CREATE INDEX report_links_account ON report_links (account_id)"),
            },
            {QStringLiteral("reports.json")},
            registerRecordsApi,
            registerRecordsServices,
            nullptr,
            anchorSeededReports};
}

} // namespace sandbox
