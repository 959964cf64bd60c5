// Departments, doctors and their clinic sessions: the department groups of a
// campus (the departments table belongs to the hospital area), one
// department's detail, the doctor lists (appointment and same-day), one
// doctor, a doctor's sessions, recommended doctors, and the weekly clinic
// plan by clinic group.
//
// Sessions count days from the sandbox's today (day_offset), so dates follow
// the sandbox clock. The campus is the one the "hospital" header names; the
// parent hospital's code reads as the first campus. The weekly plan and the
// clinic groups are read from the sessions: a session's clinic_type 0 is an
// expert clinic, 1 a specialist clinic.
//
// Also the search: suggestions (specialities and doctors by name), the
// merged search's expert group (a group whose name or diseases hold the
// text), and the extra-slot entry address for a signed-in user.
//
// Seed: data/db/departments.json, doctors.json, schedules.json,
// expert_groups.json, diseases.json, written by scripts/make-doctors-seed.

#include "sandbox/api/SessionTimes.h"

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QDate>

#include <algorithm>

namespace sandbox {

namespace {

// Answers the doctor and department requests from the sandbox database. The table at the end of
// the area binds paths to handlers, and each handler reads its parameters from ApiContext, queries
// through c.db and returns an ApiReply. The doctor lists share doctorPage, which adds only a WHERE
// clause to one common SELECT, and doctorOf turns a row of that SELECT into the reply's doctor
// object. Handlers keep no state between requests, so dates and slot states are worked out anew
// from the sandbox clock. Bookability comes from the schedules rows combined with that clock, not
// from a stored flag on the doctor.
const QString kDoctorColumns = QStringLiteral(
    "d.doctor_id, d.name, d.campus, d.dept_id, d.technical_title, d.academic_title, d.photo, d.feature,"
    " d.introduction, d.extra, d.also_in, p.name AS dept_name, c.hospital_id, c.hospital_name");
// Both joins are LEFT, so a doctor whose department or campus has no row still appears, with null
// names. The text relies on dept_id and hospital_flag matching at most one row each: a second
// match would repeat the doctor in lists and raise the record count. The aliases d, p and c are
// used by the WHERE clauses that callers append.
const QString kDoctorJoin = QStringLiteral(
    " FROM doctors d LEFT JOIN departments p ON p.dept_id = d.dept_id"
    " LEFT JOIN campuses c ON c.hospital_flag = d.campus");

// Only 0 reads as the expert clinic; whatever other number a session holds gets the specialist
// name.
QString clinicName(int clinicType) {
    return clinicType == 0 ? QStringLiteral("专家门诊") : QStringLiteral("专科门诊");
}

// Reads a column holding a JSON object. Null, empty or unparsable text and JSON that is not an
// object all end as an empty map, so callers can loop over the result or look up a key without a
// check.
QVariantMap columnExtra(const QVariant& column) {
    if (column.isNull() || column.toString().isEmpty()) return {};
    return kit::json::parse(column.toString().toUtf8()).value_or(QVariant()).toMap();
}

// The campus the request is for: the header's campus when it has
// departments, else the first campus.
QString campusOf(ApiContext& c) {
    // A campus counts as valid here only through its departments, so a code that exists in
    // campuses but has no departments also falls through to the first campus.
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM departments WHERE campus = ?"), {c.campus}).toInt() > 0)
        return c.campus;
    // First means the lowest sort value. Departments are then filtered by this code, so with an
    // empty campuses table the department lists come back empty rather than failing.
    return c.db.scalar(QStringLiteral("SELECT hospital_flag FROM campuses ORDER BY sort LIMIT 1")).toString();
}

// Offset 0 is today and 1 tomorrow. QDate carries over month and year ends, and the ISO form is
// what the replies give as a session's date.
QString dateOf(ApiContext& c, int dayOffset) {
    return c.sandbox.clock().now().date().addDays(dayOffset).toString(Qt::ISODate);
}

// Only an address starting with a slash gets the sandbox's base URL in front. A full address
// passes through unchanged, and so does an empty one, which keeps a missing photo empty instead of
// turning it into the bare base URL.
QString absolute(ApiContext& c, const QString& address) {
    return address.startsWith(QLatin1Char('/')) ? c.sandbox.baseUrl() + address : address;
}

// Slot state of a doctor over the sessions in view: 4 when one is bookable,
// 0 when none is (the expert pages then offer the extra-slot application).
int slotState(ApiContext& c, const QString& doctorId, bool todayOnly) {
    // The two variants differ only in the day range: today alone, or today plus the next 13 days.
    // The clock condition is added to both, so a session still stored with status 4 stops counting
    // once its time has passed.
    const QString sql = (todayOnly
        ? QStringLiteral("SELECT COUNT(*) FROM schedules WHERE doctor_id = ? AND status = 4 AND day_offset = 0")
        : QStringLiteral("SELECT COUNT(*) FROM schedules WHERE doctor_id = ? AND status = 4 AND day_offset BETWEEN 0 AND 13"))
        + QStringLiteral(" AND ") + sessionNotOverSql(c.sandbox.clock(), QString());
    // The count is reduced to two values: one bookable session or twenty give 4 alike, and none
    // gives 0.
    return c.db.scalar(sql, {doctorId}).toInt() > 0 ? 4 : 0;
}

// Builds the reply's doctor object. The row must come from kDoctorColumns, since values are looked
// up by those column names and aliases, and a column left out would silently read as null. Each
// call runs two slot queries plus one query for each further department, so its cost grows with
// the list that calls it.
QVariantMap doctorOf(ApiContext& c, const QVariantMap& row) {
    auto col = [&](const char* k) { return row.value(QLatin1String(k)); };
    // The id is taken out once as text because it is both a reply field and the key for the two
    // slot queries.
    const QString id = col("doctor_id").toString();
    QVariantMap doctor{
        {QStringLiteral("doctorId"), id},
        {QStringLiteral("doctorName"), col("name")},
        {QStringLiteral("doctorTechnicalTitle"), col("technical_title")},
        {QStringLiteral("doctorAcademicTitle"), col("academic_title")},
        {QStringLiteral("doctorPhoto"), absolute(c, col("photo").toString())},
        {QStringLiteral("introduction"), col("introduction")},
        {QStringLiteral("departmentId"), col("dept_id")},
        {QStringLiteral("departmentName"), col("dept_name")},
        {QStringLiteral("hospitalId"), col("hospital_id")},
        {QStringLiteral("hospitalName"), col("hospital_name")},
        {QStringLiteral("haoyuanDetailStatus"), slotState(c, id, false)},
        {QStringLiteral("haoyuanDetailStatusForDay"), slotState(c, id, true)},
    };
    // The doctor's departments: the own one first, then those of other
    // campuses the doctor also holds clinics in; with more than one, each
    // name carries its campus, "产科(湖滨)".
    const QVariantList also = col("also_in").isNull()
        ? QVariantList()
        : kit::json::parse(col("also_in").toString().toUtf8()).value_or(QVariant()).toList();
    // Whether the campus is added depends on the also_in list being non-empty, so the doctor's own
    // department is labelled by the same rule as the others. An id in that list which later finds
    // no department still switches the labels on.
    auto deptName = [&](const QVariant& name, const QVariant& hospital) {
        if (also.isEmpty()) return name.toString();
        QString campus = hospital.toString();
        // Works on a hospital name that ends in the two characters 院区. Dropping them and keeping
        // the last two of the rest gives the short campus: "…湖滨院区" becomes "…湖滨", then "湖滨". A
        // campus whose short name is longer than two characters would show only its last two.
        campus.chop(2);   // "…湖滨院区" → "…湖滨"
        return QStringLiteral("%1(%2)").arg(name.toString(), campus.right(2));
    };
    // The own department is put in before the loop, so the list has at least one entry and its
    // first entry agrees with the top-level departmentId and hospitalId.
    QVariantList depts{QVariantMap{{QStringLiteral("hospitalId"), col("hospital_id")},
                                   {QStringLiteral("hospitalName"), col("hospital_name")},
                                   {QStringLiteral("departmentId"), col("dept_id")},
                                   {QStringLiteral("departmentName"), deptName(col("dept_name"), col("hospital_name"))}}};
    {
        for (const QVariant& other : also) {
            // Only the department id is stored in also_in; its name and campus are looked up here,
            // so the entry follows changes in those tables.
            const QVariantMap r = c.db.row(
                QStringLiteral("SELECT p.dept_id, p.name, c.hospital_id, c.hospital_name FROM departments p"
                               " LEFT JOIN campuses c ON c.hospital_flag = p.campus WHERE p.dept_id = ?"),
                {other.toString()});
            // An id without a department row is left out, and the rest of the list keeps its
            // order.
            if (r.isEmpty()) continue;
            depts.append(QVariantMap{{QStringLiteral("hospitalId"), r.value(QStringLiteral("hospital_id"))},
                                     {QStringLiteral("hospitalName"), r.value(QStringLiteral("hospital_name"))},
                                     {QStringLiteral("departmentId"), r.value(QStringLiteral("dept_id"))},
                                     {QStringLiteral("departmentName"),
                                      deptName(r.value(QStringLiteral("name")), r.value(QStringLiteral("hospital_name")))}});
        }
    }
    doctor.insert(QStringLiteral("hospDeptList"), depts);
    // The key is absent, not null, for a doctor without a feature text.
    if (!col("feature").isNull()) doctor.insert(QStringLiteral("feature"), col("feature"));
    const QVariantMap extra = columnExtra(col("extra"));
    // The extra fields go in last, and insert replaces an existing key. A key in the extra column
    // that equals one set above, such as "introduction", therefore overrides the column's value.
    for (auto it = extra.begin(); it != extra.end(); ++it) doctor.insert(it.key(), it.value());
    return doctor;
}

// A page of doctors: "pageNo" from 1, "pageSize" 1 to 100, numbers or texts.
ApiReply doctorPage(ApiContext& c, const QString& where, const QVariantList& values, const QString& key) {
    // The defaults apply to requests that send no paging: the first page with ten doctors.
    const qint64 pageNo = c.integer(QStringLiteral("pageNo"), 1);
    const qint64 pageSize = c.integer(QStringLiteral("pageSize"), 10);
    // Out-of-range values are refused rather than clamped. The lower bound on pageSize also
    // protects the division for pageCount below, and the upper bound limits how many doctors run
    // their own slot queries in one request.
    if (pageNo < 1 || pageSize < 1 || pageSize > 100)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("分页参数错误"));
    // Counts over the same joins and the same condition as the page query, so recordCount and the
    // rows describe the same set.
    const qint64 total = c.db.scalar(QStringLiteral("SELECT COUNT(*)") + kDoctorJoin + where, values).toLongLong();
    QVariantList paged = values;
    // Placeholders are bound by position. The condition's values come first, then the limit and
    // the offset, in the order in which the finished statement names them.
    paged << pageSize << ApiContext::pageOffset(pageNo, pageSize);
    QVariantList items;
    // doctor_id is the table's primary key, so the order has no ties, and unchanged data gives
    // pages that neither repeat nor skip a doctor.
    const QVariantList rows = c.db.rows(QStringLiteral("SELECT ") + kDoctorColumns + kDoctorJoin + where +
                                            QStringLiteral(" ORDER BY d.doctor_id LIMIT ? OFFSET ?"),
                                        paged);
    // A query the database could not run is a failure, not an empty page.
    if (!c.db.lastError().isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("查询失败，请稍后再试"));
    // Runs after the error check, because doctorOf sends further queries of its own through the
    // same database object.
    for (const QVariant& row : rows) items.append(doctorOf(c, row.toMap()));
    // pageCount rounds up: 21 doctors at 10 a page give (21 + 9) / 10 = 3, and no doctors give 9 /
    // 10 = 0. A page number past the end is no error; it returns an empty list with the true
    // totals. The list's key is the caller's choice, as the two doctor lists name it differently.
    return ApiReply::ok({{key, items},
                         {QStringLiteral("pageNo"), pageNo},
                         {QStringLiteral("pageSize"), pageSize},
                         {QStringLiteral("pageCount"), (total + pageSize - 1) / pageSize},
                         {QStringLiteral("recordCount"), total}});
}

// The search text ("q"), trimmed and cut to its first kSearchLength
// characters: no name or speciality here is longer, and the database's
// pattern matching has a length limit of its own.
constexpr qsizetype kSearchLength = 50;
// The second trim is for a cut that lands just after a space. With 49 characters, a space and more
// text, the first 50 end in that space, and trimming again leaves 49.
QString searchText(ApiContext& c) { return c.text(QStringLiteral("q")).trimmed().left(kSearchLength).trimmed(); }

// A LIKE pattern that finds `text` anywhere, its own "%", "_" and "\\"
// taken as plain characters (with ESCAPE '\\').
QString containing(const QString& text) {
    // The backslash must be doubled before the other two are escaped. In the reverse order "%"
    // would become "\%" and then "\\%", which LIKE reads as a plain backslash followed by a
    // wildcard.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // The text "5%" ends up as "%5\%%": wildcard, 5, a literal percent sign, wildcard. An empty
    // text gives "%%", which matches every non-null value, so callers that want no result for an
    // empty text must test for it first.
    return QStringLiteral("%") + escaped + QStringLiteral("%");
}

// Appointment doctors of a department ("department"), or found by name or
// speciality ("q").
ApiReply doctorSearch(ApiContext& c) {
    // The presence of "q" decides the kind of search, and "department" is not read then. A blank
    // "q" still takes this branch, and its pattern lists the doctors of all departments.
    if (c.has(QStringLiteral("q"))) {
        const QString q = containing(searchText(c));
        // The pattern is bound twice, once for each placeholder. The OR stands without
        // parentheses, which is fine while nothing but the ordering follows it; a further AND
        // condition would bind to the feature test alone. A null feature does not match, but the
        // doctor can still be found by name.
        return doctorPage(c, QStringLiteral(" WHERE d.name LIKE ? ESCAPE '\\' OR d.feature LIKE ? ESCAPE '\\'"),
                          {q, q}, QStringLiteral("items"));
    }
    return doctorPage(c, QStringLiteral(" WHERE d.dept_id = ?"), {c.text(QStringLiteral("department"))},
                      QStringLiteral("items"));
}

// Same-day doctors: those of the department with a session today.
ApiReply registeredDoctors(ApiContext& c) {
    // EXISTS keeps one row per doctor however many sessions fall today, where a join would repeat
    // the doctor and upset the paging. The session's status is not tested, so a fully booked
    // doctor stays in the list and shows it through haoyuanDetailStatusForDay being 0.
    return doctorPage(c,
                      QStringLiteral(" WHERE d.dept_id = ? AND EXISTS (SELECT 1 FROM schedules s"
                                     " WHERE s.doctor_id = d.doctor_id AND s.day_offset = 0)"),
                      {c.text(QStringLiteral("departmentId"))}, QStringLiteral("doctors"));
}

ApiReply doctorDetail(ApiContext& c) {
    const QVariantMap row = c.db.row(QStringLiteral("SELECT ") + kDoctorColumns + kDoctorJoin +
                                         QStringLiteral(" WHERE d.doctor_id = ?"),
                                     {c.text(QStringLiteral("doctorId"))});
    // A missing "doctorId" parameter matches no row either and ends in the same error, so doctorOf
    // is not given an empty row.
    if (row.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("医生不存在"));
    return ApiReply::ok(doctorOf(c, row));
}

// A doctor's sessions in the next 14 days, of one department or of all.
ApiReply shiftCases(ApiContext& c) {
    // Offsets 0 to 13 are the same 14 days that slotState looks at, which keeps the session list
    // and the doctor's overall state in step. An unknown doctor is not an error here and gets an
    // empty list.
    QString sql = QStringLiteral(
        "SELECT s.shift_case_id, s.day_offset, s.apm, s.clinic_type, s.price, s.status, s.order_num,"
        " s.dept_id, p.name AS dept_name FROM schedules s LEFT JOIN departments p ON p.dept_id = s.dept_id"
        " WHERE s.doctor_id = ? AND s.day_offset BETWEEN 0 AND 13");
    // The condition on the doctor comes first in the statement, so its value must be first in the
    // list; the department's is appended together with its own placeholder.
    QVariantList values{c.text(QStringLiteral("doctorId"))};
    const QString dept = c.text(QStringLiteral("hospDeptId"));
    if (!dept.isEmpty()) {
        sql += QStringLiteral(" AND s.dept_id = ?");
        values << dept;
    }
    // The session id settles ties within a half-day, so repeated requests give the same order.
    sql += QStringLiteral(" ORDER BY s.day_offset, s.apm DESC, s.shift_case_id");
    QVariantList items;
    for (const QVariant& v : c.db.rows(sql, values)) {
        const QVariantMap r = v.toMap();
        // A session whose time has passed stays in the list but is reported as closed, whatever
        // status is stored. The row itself is not changed, so the result depends only on the clock
        // at the time of the request. The QVariant around the constant gives both branches of the
        // choice the same type.
        items.append(QVariantMap{{QStringLiteral("shiftCaseId"), r.value(QStringLiteral("shift_case_id"))},
                                 {QStringLiteral("price"), r.value(QStringLiteral("price"))},
                                 {QStringLiteral("date"), dateOf(c, r.value(QStringLiteral("day_offset")).toInt())},
                                 {QStringLiteral("apm"), r.value(QStringLiteral("apm"))},
                                 {QStringLiteral("hospDeptId"), r.value(QStringLiteral("dept_id"))},
                                 {QStringLiteral("hospDeptName"), r.value(QStringLiteral("dept_name"))},
                                 {QStringLiteral("clinicType"), clinicName(r.value(QStringLiteral("clinic_type")).toInt())},
                                 {QStringLiteral("orderNum"), r.value(QStringLiteral("order_num"))},
                                 {QStringLiteral("status"),
                                  sessionIsOver(c.sandbox.clock(), r.value(QStringLiteral("day_offset")).toInt(),
                                                r.value(QStringLiteral("apm")).toString())
                                      ? QVariant(kSessionClosed)
                                      : r.value(QStringLiteral("status"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// The first three doctors of a department, with their clinic times.
ApiReply recommendedDoctors(ApiContext& c) {
    // An empty or unknown department finds no doctors and gives an empty list, not an error.
    const QString dept = c.text(QStringLiteral("hospDeptId"));
    QVariantList items;
    for (const QVariant& v : c.db.rows(QStringLiteral("SELECT ") + kDoctorColumns + kDoctorJoin +
                                           QStringLiteral(" WHERE d.dept_id = ? ORDER BY d.doctor_id LIMIT 3"),
                                       {dept})) {
        QVariantMap doctor = doctorOf(c, v.toMap());
        QStringList times;
        // DISTINCT matters when a doctor has several sessions in one half-day, for example in two
        // departments: they would otherwise use up both places with the same text.
        for (const QVariant& s : c.db.rows(QStringLiteral("SELECT DISTINCT day_offset, apm FROM schedules"
                                                          " WHERE doctor_id = ? ORDER BY day_offset LIMIT 2"),
                                           {doctor.value(QStringLiteral("doctorId"))})) {
            const QVariantMap r = s.toMap();
            // Each entry is the ISO date directly followed by the half-day text, with no space
            // between them.
            times << dateOf(c, r.value(QStringLiteral("day_offset")).toInt()) + r.value(QStringLiteral("apm")).toString();
        }
        // The slogan is the same for each doctor. It and the clinic times are set after doctorOf,
        // so they win over keys of the same name from the extra column. A doctor without sessions
        // gets an empty time text.
        doctor.insert(QStringLiteral("slogan"), QStringLiteral("用心守护每一位妈妈和宝宝"));
        doctor.insert(QStringLiteral("openRuleDes"), times.join(QStringLiteral("，")));
        items.append(doctor);
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// The department groups of the campus, in the order of their departments.
ApiReply departmentGroups(ApiContext& c, bool sameDayOnly) {
    // The sameDayOnly flag only narrows the departments. A group appears through its departments,
    // so a group with no session today vanishes as a whole instead of showing up empty.
    QString sql = QStringLiteral("SELECT dept_id, group_name, name FROM departments WHERE campus = ?");
    if (sameDayOnly)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM schedules s WHERE s.dept_id = departments.dept_id"
                              " AND s.day_offset = 0)");
    // Sorting by department also fixes the group order, since a group takes its place when its
    // first department is met.
    sql += QStringLiteral(" ORDER BY sort, dept_id");
    QVariantList groups;
    // Maps a group name to its position in the list, so departments of one group need not be
    // adjacent. Rows A (g1), B (g2), C (g1) give g1 with A and C, then g2 with B.
    QHash<QString, int> indexOf;
    for (const QVariant& v : c.db.rows(sql, {campusOf(c)})) {
        const QVariantMap r = v.toMap();
        const QString group = r.value(QStringLiteral("group_name")).toString();
        if (!indexOf.contains(group)) {
            indexOf.insert(group, int(groups.size()));
            groups.append(QVariantMap{{QStringLiteral("name"), group}, {QStringLiteral("childs"), QVariantList()}});
        }
        // toMap and toList return copies, so the changed child list has to be put back into the
        // group and the group back into the list; without those two steps the new department would
        // be lost.
        QVariantMap g = groups[indexOf.value(group)].toMap();
        QVariantList childs = g.value(QStringLiteral("childs")).toList();
        childs.append(QVariantMap{{QStringLiteral("deptId"), r.value(QStringLiteral("dept_id"))},
                                  {QStringLiteral("deptName"), r.value(QStringLiteral("name"))}});
        g.insert(QStringLiteral("childs"), childs);
        groups[indexOf.value(group)] = g;
    }
    return ApiReply::ok({{QStringLiteral("depts"), groups}});
}

ApiReply departmentDetail(ApiContext& c) {
    // Both tables have a column named extra, so the campus's one needs the alias to be read
    // separately from the same row. The LEFT JOIN keeps a department whose campus is unknown.
    const QVariantMap r = c.db.row(
        QStringLiteral("SELECT p.dept_id, p.name, p.extra, c.hospital_id, c.extra AS campus_extra FROM departments p"
                       " LEFT JOIN campuses c ON c.hospital_flag = p.campus WHERE p.dept_id = ?"),
        {c.text(QStringLiteral("hospDeptId"))});
    if (r.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("科室不存在"));
    QVariantMap detail{{QStringLiteral("hospDeptId"), r.value(QStringLiteral("dept_id"))},
                       {QStringLiteral("hospDeptName"), r.value(QStringLiteral("name"))},
                       {QStringLiteral("hospitalId"), r.value(QStringLiteral("hospital_id"))}};
    // The campus's booking rule travels with the department's (the booking
    // rules page shows both).
    const QVariant hospitalRule = columnExtra(r.value(QStringLiteral("campus_extra"))).value(QStringLiteral("hospitalRule"));
    // The key is left out when the campus has no such rule.
    if (hospitalRule.isValid()) detail.insert(QStringLiteral("hospitalRule"), hospitalRule);
    const QVariantMap extra = columnExtra(r.value(QStringLiteral("extra")));
    // Department fields go in after the campus rule, so a "hospitalRule" in the department's own
    // extra column replaces the campus-wide one.
    for (auto it = extra.begin(); it != extra.end(); ++it) detail.insert(it.key(), it.value());
    return ApiReply::ok(detail);
}

// A department's pictures ("hospDeptId"), in their order, as one page; a
// department without pictures (or unknown) has an empty page.
ApiReply departmentPictures(ApiContext& c) {
    QVariantList items;
    for (const QVariant& v : c.db.rows(QStringLiteral("SELECT picture_name, picture_url FROM department_pictures"
                                                      " WHERE dept_id = ? ORDER BY sort, id"),
                                       {c.text(QStringLiteral("hospDeptId"))})) {
        const QVariantMap r = v.toMap();
        items.append(QVariantMap{{QStringLiteral("pictureName"), r.value(QStringLiteral("picture_name"))},
                                 {QStringLiteral("pictureUrl"), absolute(c, r.value(QStringLiteral("picture_url")).toString())}});
    }
    // The reply has the shape of a paged list, but the query has no limit. The page size therefore
    // grows with the content so that one page always holds it: 3 pictures report 10, and 12 report
    // 12. With no pictures, pageCount is 0.
    const int count = int(items.size());
    return ApiReply::ok({{QStringLiteral("items"), items},
                         {QStringLiteral("pageNo"), 1}, {QStringLiteral("pageSize"), std::max(count, 10)},
                         {QStringLiteral("pageCount"), count > 0 ? 1 : 0}, {QStringLiteral("recordCount"), count}});
}

// The campus's departments holding clinics of a group ("clinicType" 0 expert,
// 1 specialist).
ApiReply clinicGroupDepartments(ApiContext& c) {
    // The default of -1 lies outside both clinic groups, so a request without the parameter is
    // refused instead of being read as expert clinics.
    const qint64 clinicType = c.integer(QStringLiteral("clinicType"), -1);
    if (clinicType != 0 && clinicType != 1)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("门诊类型错误"));
    QVariantList items;
    // EXISTS lists a department once however many matching sessions it has. The sessions' days are
    // not restricted here, unlike in the weekly plan.
    for (const QVariant& v : c.db.rows(
             QStringLiteral("SELECT p.dept_id, p.name FROM departments p WHERE p.campus = ? AND EXISTS"
                            " (SELECT 1 FROM schedules s WHERE s.dept_id = p.dept_id AND s.clinic_type = ?)"
                            " ORDER BY p.sort, p.dept_id"),
             {campusOf(c), clinicType})) {
        const QVariantMap r = v.toMap();
        items.append(QVariantMap{{QStringLiteral("deptId"), r.value(QStringLiteral("dept_id"))},
                                 {QStringLiteral("deptName"), r.value(QStringLiteral("name"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// A department's weekly plan, Monday to Sunday, morning and afternoon (from
// the sessions of the next 14 days): a half-day has a clinic when any session
// falls on it, and names the experts who hold an expert clinic then.
ApiReply weeklyPlan(ApiContext& c) {
    const QString dept = c.text(QStringLiteral("deptId"));
    // The name does double duty: it is returned in the reply, and an empty one marks the
    // department as unknown. The department is looked up on its own because one without sessions
    // must still give a full, empty week.
    const QString name = c.db.scalar(QStringLiteral("SELECT name FROM departments WHERE dept_id = ?"), {dept}).toString();
    if (name.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("科室不存在"));
    // week (1-7) × 10 + half-day (1-2) → experts in order, without repeats
    QMap<int, QVariantList> experts;
    // Expert ids already listed per half-day. Fourteen days cover each weekday twice, so a doctor
    // with a session on offsets 1 and 8 meets the same slot again and must be named only once.
    QMap<int, QSet<QString>> seen;
    // Kept apart from the experts, because a half-day with only specialist clinics is held but has
    // nobody to name.
    QSet<int> held;
    // Read once before the loop, so the rows share one starting day even if the clock passes
    // midnight meanwhile.
    const QDate start = c.sandbox.clock().now().date();
    // The inner join drops sessions whose doctor has no row, so these do not mark a half-day as
    // held either. Ordering by doctor id sets the order of the experts within each half-day.
    for (const QVariant& v : c.db.rows(
             QStringLiteral("SELECT s.day_offset, s.apm, s.clinic_type, s.doctor_id, d.name FROM schedules s"
                            " JOIN doctors d ON d.doctor_id = s.doctor_id WHERE s.dept_id = ?"
                            " AND s.day_offset BETWEEN 0 AND 13 ORDER BY s.doctor_id"),
             {dept})) {
        const QVariantMap r = v.toMap();
        // QDate numbers Monday as 1 and Sunday as 7, which is also the numbering of the reply's
        // "week".
        const int week = start.addDays(r.value(QStringLiteral("day_offset")).toInt()).dayOfWeek();
        // Only the exact morning text counts as morning; other texts fall into the afternoon.
        const int half = r.value(QStringLiteral("apm")).toString() == QStringLiteral("上午") ? 1 : 2;
        // Wednesday afternoon is 3 * 10 + 2 = 32. The half-day never exceeds 2, so two different
        // half-days cannot share a number.
        const int slot = week * 10 + half;
        // Must come before the clinic type test, since the continue below would otherwise leave
        // specialist-only half-days unmarked.
        held.insert(slot);
        const QString id = r.value(QStringLiteral("doctor_id")).toString();
        if (r.value(QStringLiteral("clinic_type")).toInt() != 0 || seen[slot].contains(id)) continue;
        seen[slot].insert(id);
        experts[slot].append(QVariantMap{{QStringLiteral("expertId"), id},
                                         {QStringLiteral("expertName"), r.value(QStringLiteral("name"))}});
    }
    QVariantList weeks;
    // Walks the fixed grid instead of the found sessions, so the reply has 7 days of 2 half-days
    // even when the department has no clinics. The slot number must be formed as in the loop
    // above.
    for (int week = 1; week <= 7; ++week) {
        QVariantList times;
        for (int half = 1; half <= 2; ++half) {
            const int slot = week * 10 + half;
            // value() yields an empty list for a half-day without experts and, unlike the index
            // operator, adds no entry to the map.
            times.append(QVariantMap{{QStringLiteral("timeType"), half},
                                     {QStringLiteral("timeTypeName"), half == 1 ? QStringLiteral("上午") : QStringLiteral("下午")},
                                     {QStringLiteral("haveShift"), held.contains(slot) ? 1 : 0},
                                     {QStringLiteral("datas"), experts.value(slot)}});
        }
        weeks.append(QVariantMap{{QStringLiteral("week"), week}, {QStringLiteral("timeDatas"), times}});
    }
    return ApiReply::ok({{QStringLiteral("deptName"), name}, {QStringLiteral("weekDatas"), weeks}});
}

// Suggestions for a text ("q", "limit" 1 to 50, default 20): specialities
// ("diseaseId", "diseaseName", type "disease"), then doctors ("uuid",
// "name", type "doctor"), those holding the text.
ApiReply searchSuggestions(ApiContext& c) {
    const QString q = searchText(c);
    qint64 limit = c.integer(QStringLiteral("limit"), 20);
    // A limit outside the range falls back to the default instead of the nearest bound: 60 gives
    // 20, not 50.
    if (limit < 1 || limit > 50) limit = 20;
    QVariantList items;
    // Without this test an empty text would become the pattern "%%" and suggest the first entries
    // of both tables.
    if (!q.isEmpty()) {
        for (const QVariant& v : c.db.rows(QStringLiteral("SELECT disease_id, name FROM diseases WHERE name LIKE ?"
                                                          " ESCAPE '\\' ORDER BY disease_id LIMIT ?"),
                                           {containing(q), limit})) {
            const QVariantMap r = v.toMap();
            items.append(QVariantMap{{QStringLiteral("diseaseId"), r.value(QStringLiteral("disease_id"))},
                                     {QStringLiteral("diseaseName"), r.value(QStringLiteral("name"))},
                                     {QStringLiteral("type"), QStringLiteral("disease")}});
        }
        // The limit covers both kinds together, with specialities served first. With a limit of 20
        // and 15 specialities found, at most 5 doctors follow; with 20 found, the limit here is 0
        // and no doctors are added. It cannot go below 0, because the first query is capped by the
        // same number.
        for (const QVariant& v : c.db.rows(QStringLiteral("SELECT doctor_id, name FROM doctors WHERE name LIKE ?"
                                                          " ESCAPE '\\' ORDER BY doctor_id LIMIT ?"),
                                           {containing(q), limit - items.size()})) {
            const QVariantMap r = v.toMap();
            items.append(QVariantMap{{QStringLiteral("uuid"), r.value(QStringLiteral("doctor_id"))},
                                     {QStringLiteral("name"), r.value(QStringLiteral("name"))},
                                     {QStringLiteral("type"), QStringLiteral("doctor")}});
        }
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// Turns a row of expert_groups into the reply's group, resolving the stored member ids and disease
// names by one query each. This is why mergedSearch calls it only for the group it returns, not
// while it is still looking.
QVariantMap expertGroupOf(ApiContext& c, const QVariantMap& row) {
    auto col = [&](const char* k) { return row.value(QLatin1String(k)); };
    // The array counterpart of columnExtra: text that does not parse, or is not an array, gives an
    // empty list, and the group then simply has no members or diseases.
    const auto list = [](const QVariant& column) {
        return kit::json::parse(column.toString().toUtf8()).value_or(QVariant()).toList();
    };
    QVariantList members;
    QString leadPhoto;
    // Members keep the order of the stored id array, not that of the doctors table.
    for (const QVariant& id : list(col("member_ids"))) {
        const QVariantMap d = c.db.row(QStringLiteral("SELECT doctor_id, name, photo FROM doctors WHERE doctor_id = ?"),
                                       {id.toString()});
        // An id without a doctor row is skipped, so "number" below counts the members actually
        // returned and not the ids stored.
        if (d.isEmpty()) continue;
        const QString photo = absolute(c, d.value(QStringLiteral("photo")).toString());
        // The lead's photo is picked up in passing, so it is found only when the lead is also
        // among the member ids; otherwise leadDoctorPhoto stays empty.
        if (id.toString() == col("lead_doctor_id").toString()) leadPhoto = photo;
        members.append(QVariantMap{{QStringLiteral("doctorId"), d.value(QStringLiteral("doctor_id"))},
                                   {QStringLiteral("doctorName"), d.value(QStringLiteral("name"))},
                                   {QStringLiteral("doctorPhoto"), photo}});
    }
    QVariantList diseases;
    for (const QVariant& name : list(col("diseases"))) {
        // Groups store diseases by name, so the id is looked up by exact match. A name without an
        // entry in the diseases table is kept, with an empty id.
        const QString id = c.db.scalar(QStringLiteral("SELECT disease_id FROM diseases WHERE name = ?"), {name}).toString();
        diseases.append(QVariantMap{{QStringLiteral("diseaseId"), id}, {QStringLiteral("diseaseName"), name}});
    }
    return {{QStringLiteral("teamId"), col("team_id")},
            {QStringLiteral("teamName"), col("team_name")},
            {QStringLiteral("teamIntroduction"), col("introduction")},
            {QStringLiteral("url"), absolute(c, col("url").toString())},
            {QStringLiteral("leadDoctorId"), col("lead_doctor_id")},
            {QStringLiteral("leadDoctorPhoto"), leadPhoto},
            {QStringLiteral("number"), members.size()},
            {QStringLiteral("memberList"), members},
            {QStringLiteral("diseaseList"), diseases}};
}

// The merged search ("q"): the first expert group whose name or one of
// whose diseases holds the text, or is held in it; no group for an empty
// text.
ApiReply mergedSearch(ApiContext& c) {
    const QString q = searchText(c);
    // The fixed part of the reply, sent with or without a match: an expertList that stays empty
    // and the display rules placing the expert group module before the doctor module. The
    // "expertGroup" key is added only when a group is found.
    QVariantMap result{
        {QStringLiteral("expertList"), QVariantList()},
        {QStringLiteral("moduleShowRuleList"),
         QVariantList{QVariantMap{{QStringLiteral("module"), QStringLiteral("expertGroup")}, {QStringLiteral("sort"), 1},
                                  {QStringLiteral("isView"), 1}, {QStringLiteral("hasMore"), 0}},
                      QVariantMap{{QStringLiteral("module"), QStringLiteral("doctor")}, {QStringLiteral("sort"), 2},
                                  {QStringLiteral("isView"), 1}, {QStringLiteral("hasMore"), 0}}}},
    };
    if (!q.isEmpty()) {
        // The comparison is done here rather than in SQL because the diseases sit in one JSON
        // text, and each name has to be tested by itself. The order by team_id makes the lowest
        // matching id win.
        for (const QVariant& v : c.db.rows(QStringLiteral("SELECT * FROM expert_groups ORDER BY team_id"))) {
            const QVariantMap r = v.toMap();
            // The name is tested both ways, so a text that contains the whole group name also
            // finds it. QString's contains is case-sensitive by default, and the text is compared
            // as it is, without the LIKE escaping used elsewhere.
            bool match = r.value(QStringLiteral("team_name")).toString().contains(q) ||
                         q.contains(r.value(QStringLiteral("team_name")).toString());
            const QVariantList diseases =
                kit::json::parse(r.value(QStringLiteral("diseases")).toString().toUtf8()).value_or(QVariant()).toList();
            // Diseases are tested in one direction only: the disease name must hold the text. A
            // match already made by the group's name is kept.
            for (const QVariant& d : diseases) match = match || d.toString().contains(q);
            if (!match) continue;
            result.insert(QStringLiteral("expertGroup"), expertGroupOf(c, r));
            break;
        }
    }
    return ApiReply::ok({{QStringLiteral("assembleSearchRsVO"), result}});
}

// The extra-slot application page's address (signed in only): the extra-slot
// page with its target, which the app's form page completes with the team
// and the doctor.
ApiReply plusEntry(ApiContext& c) {
    // The handler itself does not look at the user; the login requirement is set where its route
    // is registered and must stay there.
    return ApiReply::ok({{QStringLiteral("url"), c.sandbox.baseUrl() + QStringLiteral("/pages/jiahao.html?to=apply")}});
}

// Binds each path to its handler. Handlers taking only the context are passed directly, while
// departmentGroups needs a lambda to fix its second argument: false for the full list, true for
// departments with a session today. Login is optional for the lookups and required only for the
// extra-slot entry.
void registerDoctorsApi(ApiRoutes& routes) {
    const auto open = ApiRoute::Login::Optional;
    routes.add(QStringLiteral("/hospital/department/listbyhospitalid.json"),
               [](ApiContext& c) { return departmentGroups(c, false); }, open);
    routes.add(QStringLiteral("/external/dept/queryForDengho.json"),
               [](ApiContext& c) { return departmentGroups(c, true); }, open);
    routes.add(QStringLiteral("/hospital/department/getdepartmentbyhospdeptid.json"), departmentDetail, open);
    routes.add(QStringLiteral("/hospital/departmentpicture/listbyhospdeptid.json"), departmentPictures, open);
    routes.add(QStringLiteral("/doctor/doctordetail/getinfobyid.json"), doctorDetail, open);
    routes.add(QStringLiteral("/doctor/doctorshiftcase/list.json"), shiftCases, open);
    routes.add(QStringLiteral("/doctor/doctorsearch/list.json"), doctorSearch, open);
    routes.add(QStringLiteral("/doctor/registereddoctor/list.json"), registeredDoctors, open);
    routes.add(QStringLiteral("/doctor/recommenddoctor/list.json"), recommendedDoctors, open);
    routes.add(QStringLiteral("/staticshiftcase/departlist.json"), clinicGroupDepartments, open);
    routes.add(QStringLiteral("/staticshiftcase/deptshiftlist.json"), weeklyPlan, open);
    routes.add(QStringLiteral("/common/searchsuggest/list.json"), searchSuggestions, open);
    routes.add(QStringLiteral("/common/mergesearch/list.json"), mergedSearch, open);
    routes.add(QStringLiteral("/my/jiahao/plusentry.json"), plusEntry, ApiRoute::Login::Required);
}

} // namespace

// Describes the area as its name, its table statements, its seed files and the function that adds
// its routes. An index must come after the table it belongs to, so the statements' order matters.
// The queries above also read departments, campuses and department_pictures, which are not created
// here, so those tables must exist before requests are served. A column added to doctors reaches
// the replies only once kDoctorColumns and doctorOf name it too.
Area doctorsArea() {
    return {QStringLiteral("doctors"),
            {
                QStringLiteral("CREATE TABLE doctors ("
                               " doctor_id TEXT PRIMARY KEY,"
                               " name TEXT NOT NULL,"
                               " campus TEXT NOT NULL,"
                               " dept_id TEXT,"
                               " technical_title TEXT,"
                               " academic_title TEXT,"
                               " photo TEXT,"
                               " feature TEXT,"
                               " introduction TEXT,"
                               " extra TEXT,"
                               " also_in TEXT)"),   // JSON array of further department ids
                QStringLiteral("CREATE INDEX doctors_dept ON doctors (dept_id)"),
                // Clinic sessions; day_offset counts days from the sandbox's today.
                QStringLiteral("CREATE TABLE schedules ("
                               " shift_case_id TEXT PRIMARY KEY,"
                               " doctor_id TEXT NOT NULL,"
                               " dept_id TEXT NOT NULL,"
                               " day_offset INTEGER NOT NULL,"
                               " apm TEXT NOT NULL,"
                               " clinic_type INTEGER NOT NULL DEFAULT 0,"   // 0 expert, 1 specialist
                               " price INTEGER NOT NULL DEFAULT 0,"       // fen
                               " status INTEGER NOT NULL DEFAULT 4,"      // 4 bookable
                               " order_num INTEGER NOT NULL DEFAULT 0,"
                               " extra TEXT)"),
                QStringLiteral("CREATE INDEX schedules_doctor ON schedules (doctor_id)"),
                QStringLiteral("CREATE INDEX schedules_dept ON schedules (dept_id)"),
                // Expert groups; member_ids and diseases are JSON arrays.
                QStringLiteral("CREATE TABLE expert_groups ("
                               " team_id INTEGER PRIMARY KEY,"
                               " team_name TEXT NOT NULL,"
                               " introduction TEXT,"
                               " url TEXT,"
                               " lead_doctor_id TEXT,"
                               " member_ids TEXT,"
                               " diseases TEXT)"),
                QStringLiteral("CREATE TABLE diseases (disease_id TEXT PRIMARY KEY, name TEXT NOT NULL)"),
            },
            {QStringLiteral("doctors.json"), QStringLiteral("schedules.json"), QStringLiteral("expert_groups.json"),
             QStringLiteral("diseases.json")},
            registerDoctorsApi};
}

} // namespace sandbox
