// Extra-slot applications (加号): what the back-end's extra-slot web page
// (/pages/jiahao.html) reads and sends. The app opens that page with the
// login token in its address; the page sends the token back in the
// "authentication" header, and only an active token names the account. An
// application is stored for that account alone.
//
//   GET  /jiahao/team?teamId=  the team's name and its doctors (any caller)
//   POST /jiahao/apply         {"teamId", "expertId", "description"}: a new
//                              application, waiting for the team's answer;
//                              kApplicationsPerDay an account and day
//   GET  /jiahao/mine          the account's applications, newest first, a
//                              page at a time (?pageNo=&pageSize=)
//   GET  /ctl/jiahao           (control) every application
//   POST /ctl/jiahao           (control) {"id", "state"}: the team's answer
//
// A failure answers {"error": message} with an HTTP status: 401 without an
// active token, 400 for a form that cannot be taken, 404 for an unknown team,
// 429 past the day's applications.

#include "sandbox/ApiContext.h"
#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/Sandbox.h"
#include "sandbox/Sessions.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace sandbox {

namespace {

constexpr int kDescriptionLimit = 200;
// Applications an account may send a day (the sandbox clock's day in China
// time).
constexpr int kApplicationsPerDay = 5;
// "我的加号申请" pages: kPageSize applications unless asked for another size
// (1 to kMaxPageSize).
constexpr qint64 kPageSize = 20;
constexpr qint64 kMaxPageSize = 50;

// The states of an application and how the page names them.
QString stateText(int state) {
    switch (state) {
    case 1: return QStringLiteral("已通过");
    case 2: return QStringLiteral("未通过");
    default: return QStringLiteral("待审核");
    }
}

// The account an active token of the request names, or 0.
qint64 accountOf(const HttpRequest& request, Sandbox& sandbox) {
    const QString token = QString::fromUtf8(request.header("authentication"));
    if (token.isEmpty()) return 0;
    qint64 accountId = 0;
    return sandbox.sessions().state(token, &accountId) == Sessions::State::Active ? accountId : 0;
}

QVariantMap teamRow(Sandbox& sandbox, const QString& teamId) {
    if (teamId.isEmpty()) return {};
    return sandbox.db().row(QStringLiteral("SELECT team_id, team_name, lead_doctor_id, member_ids FROM expert_groups"
                                           " WHERE CAST(team_id AS TEXT) = ?"),
                            {teamId});
}

// The team's doctors in the team's order: {"id", "name", "title"}.
QVariantList teamDoctors(Sandbox& sandbox, const QVariantMap& team) {
    QVariantList out;
    const QVariantList ids =
        kit::json::parse(team.value(QStringLiteral("member_ids")).toString().toUtf8()).value_or(QVariant()).toList();
    for (const QVariant& id : ids) {
        const QVariantMap d = sandbox.db().row(
            QStringLiteral("SELECT doctor_id, name, technical_title FROM doctors WHERE doctor_id = ?"), {id.toString()});
        if (d.isEmpty()) continue;
        out.append(QVariantMap{{QStringLiteral("id"), d.value(QStringLiteral("doctor_id"))},
                               {QStringLiteral("name"), d.value(QStringLiteral("name"))},
                               {QStringLiteral("title"), d.value(QStringLiteral("technical_title"))}});
    }
    return out;
}

// The request's body when it is a JSON object; nothing otherwise.
std::optional<QVariantMap> jsonObject(const HttpRequest& request) {
    const auto body = kit::json::parse(request.body);
    if (!body || !kit::isMap(*body)) return std::nullopt;
    return body->toMap();
}

QVariantMap jsonBody(const HttpRequest& request) { return jsonObject(request).value_or(QVariantMap()); }

HttpResponse team(const HttpRequest& request, Sandbox& sandbox) {
    const QVariantMap row = teamRow(sandbox, request.queryValue(QStringLiteral("teamId")));
    if (row.isEmpty()) return HttpResponse::error(404, QStringLiteral("未找到该专家团队"));
    return HttpResponse::json(QVariantMap{{QStringLiteral("teamId"), row.value(QStringLiteral("team_id"))},
                                          {QStringLiteral("teamName"), row.value(QStringLiteral("team_name"))},
                                          {QStringLiteral("leadDoctorId"), row.value(QStringLiteral("lead_doctor_id"))},
                                          {QStringLiteral("doctors"), teamDoctors(sandbox, row)}});
}

HttpResponse apply(const HttpRequest& request, Sandbox& sandbox) {
    const qint64 accountId = accountOf(request, sandbox);
    if (!accountId) return HttpResponse::error(401, QStringLiteral("请先登录"));
    const std::optional<QVariantMap> sent = jsonObject(request);
    if (!sent) return HttpResponse::error(400, QStringLiteral("请求内容必须是 JSON 对象"));
    const QVariantMap& body = *sent;
    const QVariantMap row = teamRow(sandbox, kit::stringValue(body.value(QStringLiteral("teamId"))));
    if (row.isEmpty()) return HttpResponse::error(404, QStringLiteral("未找到该专家团队"));
    const QString expertId = kit::stringValue(body.value(QStringLiteral("expertId")));
    QString expertName;
    for (const QVariant& d : teamDoctors(sandbox, row))
        if (d.toMap().value(QStringLiteral("id")).toString() == expertId) expertName = d.toMap().value(QStringLiteral("name")).toString();
    if (expertId.isEmpty() || expertName.isEmpty()) return HttpResponse::error(400, QStringLiteral("请选择团队中的专家"));
    const QString description = kit::stringValue(body.value(QStringLiteral("description"))).trimmed();
    if (description.isEmpty()) return HttpResponse::error(400, QStringLiteral("请填写病情简述"));
    if (description.size() > kDescriptionLimit)
        return HttpResponse::error(400, QStringLiteral("病情简述不能超过%1字").arg(kDescriptionLimit));
    if (sandbox.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM jiahao_applications WHERE account_id = ? AND created_ms >= ?"),
                    {accountId, SandboxClock::onHospitalDay(sandbox.clock().nowMs())})
            .toInt()
        >= kApplicationsPerDay)
        return HttpResponse::error(429, QStringLiteral("今日加号申请次数已达上限，请明天再试"));
    sandbox.db().exec(QStringLiteral("INSERT INTO jiahao_applications"
                                     " (account_id, team_id, team_name, expert_id, expert_name, description, state, created_ms)"
                                     " VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                      {accountId, row.value(QStringLiteral("team_id")), row.value(QStringLiteral("team_name")), expertId,
                       expertName, description, sandbox.clock().nowMs()});
    return HttpResponse::json(QVariantMap{{QStringLiteral("id"), sandbox.db().lastInsertId()},
                                          {QStringLiteral("state"), stateText(0)}});
}

QVariantMap applicationOf(const QVariantMap& row) {
    const QDateTime created =
        QDateTime::fromMSecsSinceEpoch(row.value(QStringLiteral("created_ms")).toLongLong(), QTimeZone(8 * 3600));
    return {{QStringLiteral("id"), row.value(QStringLiteral("id"))},
            {QStringLiteral("teamName"), row.value(QStringLiteral("team_name"))},
            {QStringLiteral("expertId"), row.value(QStringLiteral("expert_id"))},
            {QStringLiteral("expertName"), row.value(QStringLiteral("expert_name"))},
            {QStringLiteral("description"), row.value(QStringLiteral("description"))},
            {QStringLiteral("state"), stateText(row.value(QStringLiteral("state")).toInt())},
            {QStringLiteral("createdTime"), created.toString(QStringLiteral("yyyy-MM-dd HH:mm"))}};
}

// A page number or size of the query; `fallback` when absent or not a
// whole number.
qint64 queryNumber(const HttpRequest& request, const QString& key, qint64 fallback) {
    bool whole = false;
    const qint64 n = request.queryValue(key).toLongLong(&whole);
    return whole ? n : fallback;
}

// One page of the account's applications, newest first, with "pageNo",
// "pageSize", "pageCount" and "recordCount"; a page past the end is empty.
HttpResponse mine(const HttpRequest& request, Sandbox& sandbox) {
    const qint64 accountId = accountOf(request, sandbox);
    if (!accountId) return HttpResponse::error(401, QStringLiteral("请先登录"));
    const qint64 pageNo = std::max<qint64>(1, queryNumber(request, QStringLiteral("pageNo"), 1));
    const qint64 pageSize = std::clamp<qint64>(queryNumber(request, QStringLiteral("pageSize"), kPageSize), 1, kMaxPageSize);
    const qint64 count =
        sandbox.db().scalar(QStringLiteral("SELECT COUNT(*) FROM jiahao_applications WHERE account_id = ?"), {accountId}).toLongLong();
    QVariantList items;
    for (const QVariant& r : sandbox.db().rows(QStringLiteral("SELECT * FROM jiahao_applications WHERE account_id = ?"
                                                              " ORDER BY created_ms DESC, id DESC LIMIT ? OFFSET ?"),
                                               {accountId, pageSize, ApiContext::pageOffset(pageNo, pageSize)}))
        items.append(applicationOf(r.toMap()));
    return HttpResponse::json(QVariantMap{{QStringLiteral("pageNo"), pageNo},
                                          {QStringLiteral("pageSize"), pageSize},
                                          {QStringLiteral("pageCount"), (count + pageSize - 1) / pageSize},
                                          {QStringLiteral("recordCount"), count},
                                          {QStringLiteral("items"), items}});
}

void registerServices(HttpRoutes& routes) {
    routes.add("GET", QStringLiteral("/jiahao/team"), team);
    routes.add("POST", QStringLiteral("/jiahao/apply"), apply);
    routes.add("GET", QStringLiteral("/jiahao/mine"), mine);
}

void registerControl(HttpRoutes& routes) {
    routes.add("GET", QStringLiteral("/ctl/jiahao"), [](const HttpRequest&, Sandbox& sandbox) {
        QVariantList items;
        for (const QVariant& r : sandbox.db().rows(QStringLiteral("SELECT * FROM jiahao_applications ORDER BY id"))) {
            QVariantMap item = applicationOf(r.toMap());
            item.insert(QStringLiteral("accountId"), r.toMap().value(QStringLiteral("account_id")));
            items.append(item);
        }
        return HttpResponse::json(QVariantMap{{QStringLiteral("applications"), items}});
    });
    routes.add("POST", QStringLiteral("/ctl/jiahao"), [](const HttpRequest& request, Sandbox& sandbox) {
        const QVariantMap body = jsonBody(request);
        const int state = body.value(QStringLiteral("state")).toInt();
        if (state < 0 || state > 2) return HttpResponse::error(400, QStringLiteral("state is 0, 1 or 2"));
        const qint64 id = kit::longLongValue(body.value(QStringLiteral("id")));
        if (sandbox.db().scalar(QStringLiteral("SELECT COUNT(*) FROM jiahao_applications WHERE id = ?"), {id}).toInt() == 0)
            return HttpResponse::error(404, QStringLiteral("no such application"));
        sandbox.db().exec(QStringLiteral("UPDATE jiahao_applications SET state = ? WHERE id = ?"), {state, id});
        return HttpResponse::json(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("state"), stateText(state)}});
    });
}

} // namespace

Area extraSlotsArea() {
    return {QStringLiteral("extraSlots"),
            {QStringLiteral("CREATE TABLE jiahao_applications ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " account_id INTEGER NOT NULL,"
                            " team_id INTEGER NOT NULL,"
                            " team_name TEXT NOT NULL,"
                            " expert_id TEXT NOT NULL,"
                            " expert_name TEXT NOT NULL,"
                            " description TEXT NOT NULL,"
                            " state INTEGER NOT NULL DEFAULT 0,"
                            " created_ms INTEGER NOT NULL)"),
             QStringLiteral("CREATE INDEX jiahao_applications_account ON jiahao_applications (account_id, created_ms)")},
            {},
            nullptr,
            registerServices,
            registerControl};
}

} // namespace sandbox
