// The back-end's triage tree, driven in-process: every symptom of every
// body part leads, whatever is answered, to advice with departments that
// exist and have doctors; the requests' rules.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Database.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// Both values must equal the campus column of the departments table, since walk() compares and
// binds them directly. kFirstCampus is also the fallback: advice names its department when the
// asking campus has none of that name.
const QString kFirstCampus = QStringLiteral("QHEXXGZ_HJGLVUMS_HBYQ01");
const QString kSecondCampus = QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02");

// A test calls an endpoint with call(), checks the envelope with ok() and takes the node out with
// item(); walk() repeats those steps down a whole branch. The requests carry no account token, so
// what a reply holds has to follow from its parameters and the campus header alone.
class TriageApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A fatal failure in SetUp keeps the test body from running, so call() and walk() can use
        // box without checking it for null.
        ASSERT_TRUE(box) << error.toStdString();
    }

    // A signed-out request, for `campus` when given.
    QVariantMap call(const QString& path, const QVariantMap& params, const QString& campus = {}) {
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        HttpRequest r = testsupport::signedPost(path, body);
        // The header is changed after signing, so the request must still be accepted with another
        // campus in it. The loop replaces a header that is already there and adds none; with an
        // empty campus the one from signedPost() stands.
        if (!campus.isEmpty())
            for (auto& header : r.headers)
                if (header.first.compare("hospital", Qt::CaseInsensitive) == 0) header.second = campus.toUtf8();
        const auto v = kit::json::parse(box->handleHttps(r).body);
        // A body that does not parse as JSON becomes an empty map. ok() is false for that, as a
        // missing code reads as an empty string and not as "0", so a broken reply fails at the
        // caller's check.
        return v ? v->toMap() : QVariantMap();
    }
    static bool ok(const QVariantMap& reply) {
        // Both fields have to be zero. They are compared as text, so a numeric 0 and the string
        // "0" pass alike.
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0") &&
               reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    static QString message(const QVariantMap& reply) { return reply.value(QStringLiteral("message")).toString(); }
    static QVariantMap item(const QVariantMap& reply) { return reply.value(QStringLiteral("diagnoseItem")).toMap(); }

    // Walks every answer below `node`; counts the last nodes reached.
    void walk(const QVariantMap& node, int level, const QString& campus, int* ends) {
        // Each level of the recursion adds its own trace, so a failure deep in the tree prints
        // every question on the way to it.
        SCOPED_TRACE(node.value(QStringLiteral("diagnoseContent")).toString().toStdString());
        EXPECT_EQ(node.value(QStringLiteral("level")).toInt(), level);
        EXPECT_FALSE(node.value(QStringLiteral("diagnoseContent")).toString().isEmpty());
        // A missing isEnd reads as 0, so such a node is treated as a question and has to accept
        // both answers below.
        if (node.value(QStringLiteral("isEnd")).toInt() == 1) {
            ++*ends;
            const QVariantList depts = node.value(QStringLiteral("deptInfoItemList")).toList();
            EXPECT_FALSE(depts.isEmpty());
            for (const QVariant& d : depts) {
                const QString id = d.toMap().value(QStringLiteral("deptId")).toString();
                const QVariantMap row = box->db().row(
                    QStringLiteral("SELECT campus, name FROM departments WHERE dept_id = ?"), {id});
                // A fatal assertion returns from this call of walk() alone; the calls above it go
                // on with their remaining answers. It has to come before the comparisons, which
                // need a real row.
                ASSERT_FALSE(row.isEmpty()) << id.toStdString();
                EXPECT_EQ(row.value(QStringLiteral("name")), d.toMap().value(QStringLiteral("deptName")));
                // The asking campus's own department when it has one of that name.
                const bool campusHasIt =
                    box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM departments WHERE campus = ? AND name = ?"),
                                     {campus, row.value(QStringLiteral("name"))}).toInt() > 0;
                EXPECT_EQ(row.value(QStringLiteral("campus")).toString(), campusHasIt ? campus : kFirstCampus);
                EXPECT_GT(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM doctors WHERE dept_id = ?"), {id}).toInt(), 0)
                    << "a recommended department without doctors: " << id.toStdString();
            }
            return;
        }
        EXPECT_FALSE(node.contains(QStringLiteral("deptInfoItemList")));
        // The "no" is sent for the same node after everything under the "yes" has been walked. The
        // reply must therefore depend on the node and the answer sent, not on how far an earlier
        // request went.
        for (int answer : {1, 0}) {
            const QVariantMap reply = call(QStringLiteral("/triage/choosediagnose.json"),
                                           {{QStringLiteral("diagnoseUuid"), node.value(QStringLiteral("diagnoseUuid"))},
                                            {QStringLiteral("isSelect"), answer}},
                                           campus);
            ASSERT_TRUE(ok(reply)) << message(reply).toStdString();
            walk(item(reply), level + 1, campus, ends);
        }
    }

    std::unique_ptr<Sandbox> box;
};

} // namespace

TEST_F(TriageApi, EverySymptomLeadsToAdviceWithDepartmentsOfTheAskingCampus) {
    const QVariantMap parts = call(QStringLiteral("/triage/bodylist.json"), {});
    ASSERT_TRUE(ok(parts));
    QStringList ids;
    for (const QVariant& p : parts.value(QStringLiteral("items")).toList()) ids << p.toMap().value(QStringLiteral("partId")).toString();
    // Every part the body map can pick is in the list.
    for (const char* id : {"1", "2", "3", "4", "7", "8", "9", "11", "12"}) EXPECT_TRUE(ids.contains(QLatin1String(id))) << id;

    // Both counters run over all campuses and sexes together. A symptom offered to both sexes at
    // both campuses adds 4 to `symptoms`, and each of those visits walks its tree again.
    int symptoms = 0, ends = 0;
    for (const QString& campus : {kFirstCampus, kSecondCampus}) {
        for (int gender : {1, 2}) {
            for (const QString& part : ids) {
                const QVariantMap list = call(QStringLiteral("/triage/symptomlist.json"),
                                              {{QStringLiteral("partId"), part}, {QStringLiteral("gender"), gender}}, campus);
                ASSERT_TRUE(ok(list));
                const QVariantList items = list.value(QStringLiteral("items")).toList();
                EXPECT_FALSE(items.isEmpty()) << part.toStdString() << " for " << gender;
                for (const QVariant& s : items) {
                    ++symptoms;
                    const QVariantMap first = call(QStringLiteral("/triage/diagnose.json"),
                                                   {{QStringLiteral("symptomUuid"), s.toMap().value(QStringLiteral("symptomUuid"))}},
                                                   campus);
                    ASSERT_TRUE(ok(first));
                    // A first node that asks has two branches, so a symptom walked without a
                    // failure adds at least 2 to `ends`.
                    EXPECT_EQ(item(first).value(QStringLiteral("isEnd")).toInt(), 0) << "the first node asks";
                    walk(item(first), 1, campus, &ends);
                }
            }
        }
    }
    // These floors fail the test if the loops ran over too few symptoms or trees, which the checks
    // inside the loops could not show.
    EXPECT_GT(symptoms, 40);
    EXPECT_GT(ends, 100);
}

TEST_F(TriageApi, SymptomsDependOnTheSex) {
    // Returns the names in the order of the reply, and the comparisons below depend on that order.
    // A refused request gives an empty list, which matches neither expectation.
    auto names = [&](int gender) {
        QStringList out;
        const QVariantMap list = call(QStringLiteral("/triage/symptomlist.json"),
                                      {{QStringLiteral("partId"), QStringLiteral("7")}, {QStringLiteral("gender"), gender}});
        for (const QVariant& s : list.value(QStringLiteral("items")).toList())
            out << s.toMap().value(QStringLiteral("symptomName")).toString();
        return out;
    };
    EXPECT_EQ(names(1), QStringList({QStringLiteral("尿频尿急")}));
    EXPECT_EQ(names(2), QStringList({QStringLiteral("月经不调"), QStringLiteral("停经"), QStringLiteral("备孕未孕"),
                                     QStringLiteral("尿频尿急")}));
}

TEST_F(TriageApi, RefusesWhatTheTreeDoesNotHold) {
    // The uuid is looked up by the symptom's name, so the test does not depend on which uuid the
    // row has.
    const QVariantMap first = call(QStringLiteral("/triage/diagnose.json"),
                                   {{QStringLiteral("symptomUuid"),
                                     box->db().scalar(QStringLiteral("SELECT symptom_uuid FROM triage_symptoms WHERE name = '牙痛'"))}});
    ASSERT_TRUE(ok(first));
    // A node known to be a question: the cases that use it can be refused for their answer alone,
    // not for an unknown or finished node.
    const QVariant question = item(first).value(QStringLiteral("diagnoseUuid"));
    // The query sets no order, so any end node may come back; the refusal must be the same for
    // each.
    const QVariant lastNode = box->db().scalar(QStringLiteral("SELECT diagnose_uuid FROM triage_nodes WHERE is_end = 1 LIMIT 1"));
    // Each case gets one thing wrong and leaves the other parameters valid, so the expected
    // message shows which rule refused it.
    struct Case {
        const char* what;
        QString path;
        QVariantMap params;
        const char* message;
    };
    const Case cases[] = {
        {"no sex", QStringLiteral("/triage/symptomlist.json"), {{QStringLiteral("partId"), QStringLiteral("1")}}, "请选择性别"},
        {"sex 3", QStringLiteral("/triage/symptomlist.json"),
         {{QStringLiteral("partId"), QStringLiteral("1")}, {QStringLiteral("gender"), 3}}, "请选择性别"},
        {"unknown part", QStringLiteral("/triage/symptomlist.json"),
         {{QStringLiteral("partId"), QStringLiteral("99")}, {QStringLiteral("gender"), 1}}, "身体部位不存在"},
        {"unknown symptom", QStringLiteral("/triage/diagnose.json"), {{QStringLiteral("symptomUuid"), QStringLiteral("x")}},
         "症状不存在"},
        {"unknown node", QStringLiteral("/triage/choosediagnose.json"),
         {{QStringLiteral("diagnoseUuid"), QStringLiteral("x")}, {QStringLiteral("isSelect"), 1}}, "问题不存在"},
        {"answer 2", QStringLiteral("/triage/choosediagnose.json"),
         {{QStringLiteral("diagnoseUuid"), question}, {QStringLiteral("isSelect"), 2}}, "请选择“是”或“否”"},
        {"no answer", QStringLiteral("/triage/choosediagnose.json"), {{QStringLiteral("diagnoseUuid"), question}},
         "请选择“是”或“否”"},
        {"answering the advice", QStringLiteral("/triage/choosediagnose.json"),
         {{QStringLiteral("diagnoseUuid"), lastNode}, {QStringLiteral("isSelect"), 1}}, "自测已结束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantMap reply = call(c.path, c.params);
        EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
        // The expected messages are UTF-8 char strings, so they need fromUtf8() to compare equal
        // to the decoded reply.
        EXPECT_EQ(message(reply), QString::fromUtf8(c.message));
    }
    // Texts and numbers read alike.
    EXPECT_TRUE(ok(call(QStringLiteral("/triage/symptomlist.json"),
                        {{QStringLiteral("partId"), 1}, {QStringLiteral("gender"), QStringLiteral("2")}})));
    // A textual "0" must count as the answer "no" and not as a missing answer, which the table
    // above expects to be refused.
    EXPECT_TRUE(ok(call(QStringLiteral("/triage/choosediagnose.json"),
                        {{QStringLiteral("diagnoseUuid"), question}, {QStringLiteral("isSelect"), QStringLiteral("0")}})));
}

TEST_F(TriageApi, SurveyAddressIsAPageOfTheSandbox) {
    const QVariantMap reply = call(QStringLiteral("/questionnaire/survey.json"), {});
    ASSERT_TRUE(ok(reply));
    // Only the address is compared; the page itself is not fetched.
    EXPECT_EQ(reply.value(QStringLiteral("url")).toString(), box->baseUrl() + QStringLiteral("/pages/survey/index.html"));
}
