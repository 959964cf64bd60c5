// Hospital information: the campuses of the parent hospital, the banners and
// the hospital detail of the campus the "hospital" header names, and the
// addresses of the hospital's article pages.
//
// Seed rows may name pictures and pages on the sandbox itself with a path
// ("/images/a.png"); they are answered as full addresses on this server.

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

namespace sandbox {

namespace {

QString fullAddress(const Sandbox& sandbox, const QString& address) {
    if (address.startsWith(QLatin1Char('/'))) return sandbox.baseUrl() + address;
    return address;
}

// The campus a request is about: the one its header names, else (the parent
// code or an unknown code) the first campus.
QVariantMap campusRowOf(ApiContext& c) {
    const QString sql = QStringLiteral(
        "SELECT hospital_flag, hospital_id, hospital_name, latitude, longitude, address, phone, extra "
        "FROM campuses %1 ORDER BY sort, hospital_flag LIMIT 1");
    QVariantMap row = c.db.row(sql.arg(QStringLiteral("WHERE hospital_flag = ?")), {c.campus});
    if (row.isEmpty()) row = c.db.row(sql.arg(QString()));
    return row;
}

ApiReply campusList(ApiContext& c) {
    QVariantList items;
    for (const QVariant& row : c.db.rows(QStringLiteral(
             "SELECT hospital_flag, hospital_name FROM campuses ORDER BY sort, hospital_flag"))) {
        const QVariantMap r = row.toMap();
        items.append(QVariantMap{{QStringLiteral("hospitalFlag"), r.value(QStringLiteral("hospital_flag"))},
                                 {QStringLiteral("hospitalName"), r.value(QStringLiteral("hospital_name"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply banners(ApiContext& c) {
    const QString campus = campusRowOf(c).value(QStringLiteral("hospital_flag")).toString();
    QVariantList items;
    for (const QVariant& row : c.db.rows(
             QStringLiteral("SELECT title, picture, url FROM banners WHERE campus = ? ORDER BY sort, id"), {campus})) {
        const QVariantMap r = row.toMap();
        items.append(QVariantMap{
            {QStringLiteral("title"), r.value(QStringLiteral("title")).toString()},
            {QStringLiteral("picture"), fullAddress(c.sandbox, r.value(QStringLiteral("picture")).toString())},
            {QStringLiteral("url"), fullAddress(c.sandbox, r.value(QStringLiteral("url")).toString())}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

ApiReply hospitalDetail(ApiContext& c) {
    const QVariantMap campus = campusRowOf(c);
    if (campus.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("医院信息不存在"));
    QVariantMap reply;
    const auto extra = kit::json::parse(campus.value(QStringLiteral("extra")).toString().toUtf8());
    if (extra && kit::isMap(*extra)) reply = extra->toMap();
    reply.insert(QStringLiteral("hospitalId"), campus.value(QStringLiteral("hospital_id")));
    reply.insert(QStringLiteral("hospitalName"), campus.value(QStringLiteral("hospital_name")));
    reply.insert(QStringLiteral("hospitalAddress"), campus.value(QStringLiteral("address")));
    reply.insert(QStringLiteral("hospitalPhone"), campus.value(QStringLiteral("phone")));
    reply.insert(QStringLiteral("hospitalLatitude"), campus.value(QStringLiteral("latitude")));
    reply.insert(QStringLiteral("hospitalLongitude"), campus.value(QStringLiteral("longitude")));
    for (const QString& key : {QStringLiteral("hospitalPhoto"), QStringLiteral("hospitalHeadBgPic")})
        if (reply.contains(key)) reply.insert(key, fullAddress(c.sandbox, reply.value(key).toString()));
    return ApiReply::ok(reply);
}

ApiReply articleAddress(ApiContext& c) {
    if (!c.has(QStringLiteral("type"))) return ApiReply::error(QStringLiteral("1"), QStringLiteral("缺少页面类型"));
    const QVariantMap row = c.db.row(QStringLiteral("SELECT url FROM article_pages WHERE type = ?"),
                                     {c.integer(QStringLiteral("type"), -1)});
    if (row.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("页面不存在"));
    return ApiReply::ok({{QStringLiteral("url"), fullAddress(c.sandbox, row.value(QStringLiteral("url")).toString())}});
}

void registerHospitalApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/hospital/subhospital/list.json"), campusList);
    routes.add(QStringLiteral("/hospital/hospitalarticle/getbanner.json"), banners);
    routes.add(QStringLiteral("/hospital/hospitaldetail/getinfobyid.json"), hospitalDetail);
    routes.add(QStringLiteral("/common/hospitalarticle/geturl.json"), articleAddress);
}

} // namespace

Area hospitalArea() {
    return {QStringLiteral("hospital"),
            {
                // Campuses of the parent hospital; hospital_flag is the campus code.
                QStringLiteral("CREATE TABLE campuses ("
                               " hospital_flag TEXT PRIMARY KEY,"
                               " hospital_id TEXT NOT NULL,"
                               " hospital_name TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0,"
                               " latitude TEXT,"
                               " longitude TEXT,"
                               " address TEXT,"
                               " phone TEXT,"
                               " extra TEXT)"),
                QStringLiteral("CREATE TABLE departments ("
                               " dept_id TEXT PRIMARY KEY,"
                               " campus TEXT NOT NULL,"
                               " group_name TEXT,"
                               " name TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0,"
                               " extra TEXT)"),
                // Banners of the home page per campus; picture and url may be
                // paths on the sandbox itself ("/images/..."), answered as full
                // addresses.
                QStringLiteral("CREATE TABLE banners ("
                               " id INTEGER PRIMARY KEY,"
                               " campus TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0,"
                               " title TEXT,"
                               " picture TEXT,"
                               " url TEXT)"),
                // Pictures of a department, in order; the address may be a path
                // on the sandbox itself ("/images/...").
                QStringLiteral("CREATE TABLE department_pictures ("
                               " id INTEGER PRIMARY KEY,"
                               " dept_id TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0,"
                               " picture_name TEXT,"
                               " picture_url TEXT)"),
                // Addresses of the hospital's article pages by type ("geturl";
                // 0 is the health-news page).
                QStringLiteral("CREATE TABLE article_pages ("
                               " type INTEGER PRIMARY KEY,"
                               " url TEXT NOT NULL)"),
            },
            {QStringLiteral("campuses.json"), QStringLiteral("departments.json"), QStringLiteral("banners.json"),
             QStringLiteral("article_pages.json"), QStringLiteral("department_pictures.json")},
            registerHospitalApi};
}

} // namespace sandbox
