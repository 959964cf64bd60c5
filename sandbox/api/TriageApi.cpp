// Self-test and triage: the body parts of the body map, the symptoms of a
// part for a sex, the yes/no decision tree behind each symptom, and the
// address of the self-test web page. Nobody needs to be signed in.
//
// The seed (written by scripts/make-triage-seed): triage_body_parts.json,
// triage_symptoms.json (sex 0 for both) and triage_nodes.json. A node is a
// question leading to its yes and no nodes, or a last node with the advice
// and the names of the departments it recommends; those become the asking
// campus's departments of that name (else the first campus's).

#include "sandbox/Area.h"
#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

namespace sandbox {

namespace {

ApiReply bodyList(ApiContext& c) {
    QVariantList items;
    for (const QVariant& v : c.db.rows(QStringLiteral("SELECT part_id, name FROM triage_body_parts ORDER BY sort"))) {
        const QVariantMap r = v.toMap();
        items.append(QVariantMap{{QStringLiteral("partId"), r.value(QStringLiteral("part_id"))},
                                 {QStringLiteral("partName"), r.value(QStringLiteral("name"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// "gender" 1 or 2 (number or text); "partId" a part of the body list.
ApiReply symptomList(ApiContext& c) {
    const qint64 gender = c.integer(QStringLiteral("gender"));
    if (gender != 1 && gender != 2) return ApiReply::error(QStringLiteral("1"), QStringLiteral("请选择性别"));
    const QString part = c.text(QStringLiteral("partId"));
    if (part.isEmpty() ||
        c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM triage_body_parts WHERE part_id = ?"), {part}).toInt() == 0)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("身体部位不存在"));
    QVariantList items;
    for (const QVariant& v : c.db.rows(QStringLiteral("SELECT symptom_uuid, name, content FROM triage_symptoms"
                                                      " WHERE part_id = ? AND gender IN (0, ?) ORDER BY sort"),
                                       {part, gender})) {
        const QVariantMap r = v.toMap();
        items.append(QVariantMap{{QStringLiteral("symptomUuid"), r.value(QStringLiteral("symptom_uuid"))},
                                 {QStringLiteral("symptomName"), r.value(QStringLiteral("name"))},
                                 {QStringLiteral("symptomContent"), r.value(QStringLiteral("content"))}});
    }
    return ApiReply::ok({{QStringLiteral("items"), items}});
}

// The departments named, as the asking campus has them (else the first
// campus), in the order named; names no campus has are left out.
QVariantList departmentsNamed(ApiContext& c, const QVariantList& names) {
    QVariantList out;
    for (const QVariant& name : names) {
        const QVariantMap row = c.db.row(
            QStringLiteral("SELECT p.dept_id, p.name FROM departments p JOIN campuses k ON k.hospital_flag = p.campus"
                           " WHERE p.name = ? ORDER BY CASE WHEN p.campus = ? THEN 0 ELSE 1 END, k.sort LIMIT 1"),
            {name.toString(), c.campus});
        if (row.isEmpty()) continue;
        out.append(QVariantMap{{QStringLiteral("deptId"), row.value(QStringLiteral("dept_id"))},
                               {QStringLiteral("deptName"), row.value(QStringLiteral("name"))}});
    }
    return out;
}

QVariantMap nodeRow(ApiContext& c, const QString& uuid) {
    return c.db.row(QStringLiteral("SELECT diagnose_uuid, level, content, is_end, yes_node, no_node, depts"
                                   " FROM triage_nodes WHERE diagnose_uuid = ?"),
                    {uuid});
}

// A node as the app reads it; a last node carries its departments.
QVariantMap nodeOf(ApiContext& c, const QVariantMap& r) {
    const bool end = r.value(QStringLiteral("is_end")).toInt() != 0;
    QVariantMap node{{QStringLiteral("diagnoseUuid"), r.value(QStringLiteral("diagnose_uuid"))},
                     {QStringLiteral("diagnoseContent"), r.value(QStringLiteral("content"))},
                     {QStringLiteral("level"), r.value(QStringLiteral("level")).toLongLong()},
                     {QStringLiteral("isEnd"), end ? 1 : 0}};
    if (end) {
        const auto names = kit::json::parse(r.value(QStringLiteral("depts")).toString().toUtf8());
        node.insert(QStringLiteral("deptInfoItemList"), departmentsNamed(c, names ? names->toList() : QVariantList()));
    }
    return node;
}

ApiReply diagnose(ApiContext& c) {
    const QString symptom = c.text(QStringLiteral("symptomUuid"));
    const QString first =
        c.db.scalar(QStringLiteral("SELECT first_node FROM triage_symptoms WHERE symptom_uuid = ?"), {symptom}).toString();
    const QVariantMap row = first.isEmpty() ? QVariantMap() : nodeRow(c, first);
    if (symptom.isEmpty() || row.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("症状不存在"));
    return ApiReply::ok({{QStringLiteral("diagnoseItem"), nodeOf(c, row)}});
}

// "isSelect" 1 (yes) or 0 (no), number or text, for a question node.
ApiReply chooseDiagnose(ApiContext& c) {
    const QVariantMap current = nodeRow(c, c.text(QStringLiteral("diagnoseUuid")));
    if (current.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("问题不存在"));
    if (current.value(QStringLiteral("is_end")).toInt() != 0)
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("自测已结束"));
    const QString answer = c.text(QStringLiteral("isSelect"));
    if (answer != QLatin1String("0") && answer != QLatin1String("1"))
        return ApiReply::error(QStringLiteral("1"), QStringLiteral("请选择“是”或“否”"));
    const QString next =
        current.value(answer == QLatin1String("1") ? QStringLiteral("yes_node") : QStringLiteral("no_node")).toString();
    const QVariantMap row = nodeRow(c, next);
    if (row.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("问题不存在"));
    return ApiReply::ok({{QStringLiteral("diagnoseItem"), nodeOf(c, row)}});
}

// The self-test web page, on the sandbox's own HTTPS host.
ApiReply survey(ApiContext& c) {
    return ApiReply::ok({{QStringLiteral("url"), c.sandbox.baseUrl() + QStringLiteral("/pages/survey/index.html")}});
}

void registerTriageApi(ApiRoutes& routes) {
    const auto open = ApiRoute::Login::Optional;
    routes.add(QStringLiteral("/triage/bodylist.json"), bodyList, open);
    routes.add(QStringLiteral("/triage/symptomlist.json"), symptomList, open);
    routes.add(QStringLiteral("/triage/diagnose.json"), diagnose, open);
    routes.add(QStringLiteral("/triage/choosediagnose.json"), chooseDiagnose, open);
    routes.add(QStringLiteral("/questionnaire/survey.json"), survey, open);
}

} // namespace

Area triageArea() {
    return {QStringLiteral("triage"),
            {
                QStringLiteral("CREATE TABLE triage_body_parts (part_id TEXT PRIMARY KEY, name TEXT NOT NULL,"
                               " sort INTEGER NOT NULL DEFAULT 0)"),
                // gender: 0 both sexes, 1 male, 2 female.
                QStringLiteral("CREATE TABLE triage_symptoms (symptom_uuid TEXT PRIMARY KEY,"
                               " part_id TEXT NOT NULL, gender INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL,"
                               " content TEXT, first_node TEXT NOT NULL, sort INTEGER NOT NULL DEFAULT 0)"),
                // A question (is_end 0) leads to yes_node and no_node; a last
                // node (is_end 1) holds the advice and, in depts, a JSON
                // array of department names.
                QStringLiteral("CREATE TABLE triage_nodes (diagnose_uuid TEXT PRIMARY KEY, level INTEGER NOT NULL,"
                               " content TEXT NOT NULL, is_end INTEGER NOT NULL DEFAULT 0, yes_node TEXT,"
                               " no_node TEXT, depts TEXT)"),
            },
            {QStringLiteral("triage_body_parts.json"), QStringLiteral("triage_symptoms.json"),
             QStringLiteral("triage_nodes.json")},
            registerTriageApi};
}

} // namespace sandbox
