// The triage requests against the sandbox, with replies shaped by its
// faults: what each hands its caller on success and on the ways a reply can
// fail, and how the records read their keys.

#include "ScreenTest.h"

#include "triage/BodyPart.h"
#include "triage/BodyPartTask.h"
#include "triage/Diagnose.h"
#include "triage/DiagnoseChooseTask.h"
#include "triage/DiagnoseTask.h"
#include "triage/Symptom.h"
#include "triage/SymptomTask.h"

#include "net/DataTools.h"

#include "kit/testing/Testing.h"

#include <functional>

using namespace triage;

namespace {

// Runs the tasks directly, without opening their screens, though ScreenTest still launches the app
// and resets the sandbox before each test. The usual order is replyOnce() to fix what the sandbox
// will send, then run() to start the task and wait for its completion.
class TriageRequestsTest : public apptest::ScreenTest {
protected:
    struct Answer {
        // Tells a completion that ran with no data from one that never ran; `data` is invalid in
        // both cases.
        bool called = false;
        net::ResultPtr result;
        QVariant data;
    };
    // Starts a task through `start`, passing it the completion to call, and blocks until that
    // completion has run or 10 s have passed.
    Answer run(const std::function<void(net::TaskBase::Completion)>& start) {
        // Shared with the completion, which holds its own copy of the pointer: a reply that comes
        // after the wait gave up still writes to live memory.
        auto answer = std::make_shared<Answer>();
        start([answer](const net::ResultPtr& r, const QVariant& d) {
            answer->called = true;
            answer->result = r;
            answer->data = d;
        });
        kit::test::waitUntil([&] { return answer->called; }, 10000);
        // ASSERT_TRUE cannot be used in a function that returns a value. After a timeout the
        // caller therefore goes on with an empty Answer, and the test is already marked as failed.
        EXPECT_TRUE(answer->called);
        return *answer;
    }
    // A reply body with code "0" around `data`. The code and flag are inserted last, so they
    // replace keys of the same name in `data`. Passing another flag gives a reply whose code says
    // success but which the tasks are expected to hand on without data.
    static QVariantMap success(const QVariantMap& data, const QVariant& flag = QStringLiteral("0")) {
        QVariantMap reply = data;
        reply.insert(QStringLiteral("code"), QStringLiteral("0"));
        reply.insert(QStringLiteral("flag"), flag);
        return reply;
    }
    // Takes any QVariant, not just a map, so that a test can also send a reply that is no object.
    // The fault is set for one use, which is why the loops below call this again before each
    // run().
    void replyOnce(const QString& path, const QVariant& reply) {
        fault(path, QStringLiteral("reply"), {{QStringLiteral("once"), true}, {QStringLiteral("reply"), reply}});
    }
    // A question node with the least it needs; keys in `extra` are added or replace the defaults.
    // node({}) has neither "isEnd" nor "deptInfoItemList".
    static QVariantMap node(const QVariantMap& extra) {
        QVariantMap n{{QStringLiteral("diagnoseUuid"), QStringLiteral("n1")},
                      {QStringLiteral("diagnoseContent"), QStringLiteral("是否发热？")},
                      {QStringLiteral("level"), 1}};
        for (auto it = extra.begin(); it != extra.end(); ++it) n.insert(it.key(), it.value());
        return n;
    }
};

} // namespace

// Each request takes its parameter from the answer before it: the part's ID finds the symptoms,
// the symptom's uuid the first node, and the node's uuid with a yes or no the next one.
TEST_F(TriageRequestsTest, SeededTreeFromBodyPartToAdvice) {
    BodyPartTask parts;
    const Answer list = run([&](auto done) { parts.startTaskWithParams({}, done); });
    const auto bodyParts = net::DataTools::models<BodyPart>(list.data);
    // Has to be an ASSERT: first() on an empty list is undefined, and the same goes for at(2)
    // after the next size check.
    ASSERT_EQ(bodyParts.size(), 11);
    EXPECT_EQ(bodyParts.first()->ID, QVariant(QStringLiteral("1")));
    EXPECT_EQ(bodyParts.first()->name, QVariant(QStringLiteral("头部")));

    SymptomTask symptoms;
    const Answer head = run([&](auto done) {
        symptoms.startTaskWithParams({{QStringLiteral("partId"), bodyParts.first()->ID}, {QStringLiteral("gender"), 1}}, done);
    });
    const auto headSymptoms = net::DataTools::models<Symptom>(head.data);
    ASSERT_EQ(headSymptoms.size(), 3);
    EXPECT_EQ(headSymptoms.at(2)->name, QVariant(QStringLiteral("牙痛")));
    EXPECT_FALSE(kit::stringValue(headSymptoms.at(2)->content).isEmpty());

    DiagnoseTask first;
    const Answer question = run([&](auto done) {
        first.startTaskWithParams({{QStringLiteral("symptomUuid"), headSymptoms.at(2)->uuid}}, done);
    });
    auto current = kit::unwrap<Diagnose>(question.data);
    ASSERT_TRUE(current);
    EXPECT_EQ(kit::intValue(current->level), 1);
    EXPECT_FALSE(current->isEnd);
    // A node without departments leaves `items` invalid, which is different from holding an empty
    // list.
    EXPECT_FALSE(current->items.isValid());

    // "否", then "是": the gums.
    DiagnoseChooseTask choose;
    // The same task object serves both steps. `current` is replaced after each answer, so the
    // second request carries the uuid of the node that the "no" led to; the ASSERT stops the walk
    // before a null node is read.
    for (int answer : {0, 1}) {
        const Answer next = run([&](auto done) {
            choose.startTaskWithParams({{QStringLiteral("diagnoseUuid"), current->uuid}, {QStringLiteral("isSelect"), answer}}, done);
        });
        current = kit::unwrap<Diagnose>(next.data);
        ASSERT_TRUE(current);
    }
    EXPECT_TRUE(current->isEnd);
    EXPECT_TRUE(kit::stringValue(current->content).startsWith(QStringLiteral("牙龈炎")));
    ASSERT_EQ(current->departments().size(), 1);
    EXPECT_EQ(kit::stringValue(current->departments().first()->name), QStringLiteral("口腔科"));
    EXPECT_EQ(kit::stringValue(current->departments().first()->ID), QStringLiteral("2019"));

    DiagnoseTask survey;
    const Answer page = run([&](auto done) { survey.surveyTaskWithParams({}, done); });
    // The survey hands back a plain map instead of a model. Only the end of the url is compared,
    // so the host and port in front of it do not matter.
    EXPECT_TRUE(kit::stringValue(page.data.toMap().value(QStringLiteral("url"))).endsWith(QStringLiteral("/pages/survey/index.html")));
}

// Separates an empty list from no list. toList() is empty for an invalid QVariant too, so the
// checks have to look at isValid() to tell them apart.
TEST_F(TriageRequestsTest, ListsDecodeOnlyOnSuccessAndKeepTheReplysTypes) {
    BodyPartTask parts;
    SymptomTask symptoms;
    struct Case {
        const char* what;
        QString path;
        QVariant reply;
        std::function<void(net::TaskBase::Completion)> start;
        std::function<void(const QVariant&)> check;
    };
    // The start functions hold references to `parts` and `symptoms`, so both tasks must be
    // declared before the cases and outlive them.
    auto startParts = [&](auto done) { parts.startTaskWithParams({}, done); };
    auto startSymptoms = [&](auto done) {
        symptoms.startTaskWithParams({{QStringLiteral("partId"), 3}, {QStringLiteral("gender"), 2}}, done);
    };
    auto none = [](const QVariant& data) { EXPECT_FALSE(data.isValid()); };
    const QList<Case> cases = {
        {"an empty array is an empty list", BodyPartTask::path(), success({{QStringLiteral("items"), QVariantList()}}),
         startParts, [](const QVariant& d) { EXPECT_TRUE(d.isValid()); EXPECT_TRUE(d.toList().isEmpty()); }},
        {"no items: no list", BodyPartTask::path(), success({}), startParts, none},
        {"items that are no array: no list", SymptomTask::path(), success({{QStringLiteral("items"), QStringLiteral("x")}}),
         startSymptoms, none},
        {"elements that are no object are skipped, numbers stay numbers", BodyPartTask::path(),
         success({{QStringLiteral("items"),
                   QVariantList{QVariantMap{{QStringLiteral("partId"), 3}, {QStringLiteral("partName"), QStringLiteral("胸部")}},
                                QStringLiteral("x"), 5,
                                QVariantMap{{QStringLiteral("partId"), QStringLiteral("4")}, {QStringLiteral("partName"), kit::null()}}}}}),
         startParts,
         [](const QVariant& d) {
             const auto list = net::DataTools::models<BodyPart>(d);
             // Four elements go in; the text "x" and the number 5 are dropped, which leaves the
             // two objects in their order.
             ASSERT_EQ(list.size(), 2);
             // The first partId was sent as the number 3 and the second as the text "4". Neither
             // is converted, so code that uses an ID must cope with both types.
             EXPECT_TRUE(kit::isNumber(list[0]->ID));
             EXPECT_EQ(kit::intValue(list[0]->ID), 3);
             EXPECT_TRUE(kit::isText(list[1]->ID));
             EXPECT_FALSE(list[1]->name.isValid()) << "null leaves the field unset";
         }},
        {"flag 1 gives nothing even with items", SymptomTask::path(),
         success({{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("symptomUuid"), QStringLiteral("s")}}}}},
                 QStringLiteral("1")),
         startSymptoms, none},
        {"a reply that is no object gives nothing", BodyPartTask::path(), QVariantList{1, 2}, startParts, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replyOnce(c.path, c.reply);
        // An ASSERT that fails inside a check returns from that check only; the loop still goes on
        // to the remaining cases.
        c.check(run(c.start).data);
    }
}

// Sends every case through both tasks, since the first node and the ones after it arrive under the
// same "diagnoseItem" key and must be read alike.
TEST_F(TriageRequestsTest, NodesReadTheirEndAndDepartments) {
    DiagnoseTask first;
    DiagnoseChooseTask choose;
    struct Case {
        const char* what;
        QVariant item;   // invalid: no "diagnoseItem" key
        bool node;
        bool isEnd;
        int departments;   // -1: no list
    };
    // Text counts as true by its first telling character: in " +0y" the blank, the sign and the
    // zero are passed over and the y decides, while "0" and "no" are false. In the departments row
    // the 7 is skipped, and the last entry is read although it uses "id" and "name" where the
    // first has "deptId" and "deptName".
    const QList<Case> cases = {
        {"no isEnd", node({}), true, false, -1},
        {"isEnd 1", node({{QStringLiteral("isEnd"), 1}}), true, true, -1},
        {"isEnd true", node({{QStringLiteral("isEnd"), true}}), true, true, -1},
        {"isEnd \"1\"", node({{QStringLiteral("isEnd"), QStringLiteral("1")}}), true, true, -1},
        {"isEnd \" +0y\"", node({{QStringLiteral("isEnd"), QStringLiteral(" +0y")}}), true, true, -1},
        {"isEnd \"0\"", node({{QStringLiteral("isEnd"), QStringLiteral("0")}}), true, false, -1},
        {"isEnd \"no\"", node({{QStringLiteral("isEnd"), QStringLiteral("no")}}), true, false, -1},
        {"isEnd null", node({{QStringLiteral("isEnd"), kit::null()}}), true, false, -1},
        {"departments, the odd element skipped",
         node({{QStringLiteral("isEnd"), 1},
               {QStringLiteral("deptInfoItemList"),
                QVariantList{QVariantMap{{QStringLiteral("deptId"), QStringLiteral("2013")}, {QStringLiteral("deptName"), QStringLiteral("普通内科")}},
                             7, QVariantMap{{QStringLiteral("id"), 2014}, {QStringLiteral("name"), QStringLiteral("内分泌科")}}}}}),
         true, true, 2},
        {"departments that are no array", node({{QStringLiteral("deptInfoItemList"), QVariantMap()}}), true, false, -1},
        {"no diagnoseItem", QVariant(), false, false, -1},
        {"diagnoseItem null", kit::null(), false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap reply = success({});
        if (c.item.isValid()) reply.insert(QStringLiteral("diagnoseItem"), c.item);
        for (bool firstNode : {true, false}) {
            replyOnce(firstNode ? DiagnoseTask::path() : DiagnoseChooseTask::path(), reply);
            const Answer a = run([&](auto done) {
                if (firstNode) first.startTaskWithParams({{QStringLiteral("symptomUuid"), QStringLiteral("s")}}, done);
                else choose.startTaskWithParams({{QStringLiteral("diagnoseUuid"), QStringLiteral("n")}, {QStringLiteral("isSelect"), 1}}, done);
            });
            const auto n = kit::unwrap<Diagnose>(a.data);
            // Checks both directions: a node where none is expected fails as well. It also makes
            // the dereferences below valid, as rows without a node leave at the `continue`.
            ASSERT_EQ(bool(n), c.node);
            if (!n) continue;
            EXPECT_EQ(n->isEnd, c.isEnd);
            // An "isEnd" of 1 alone brings no list; `items` is valid only in the row that sends an
            // array of departments.
            EXPECT_EQ(n->items.isValid(), c.departments >= 0);
            if (c.departments >= 0) {
                ASSERT_EQ(n->departments().size(), c.departments);
                // Fits the one row that has departments, whose last id was sent as the number
                // 2014. A further row with departments would have to end in the same id, or this
                // check must move into the Case.
                EXPECT_EQ(n->departments().last()->ID, QVariant(2014));
            }
        }
    }
    // A success with flag 1 gives no node even with one in the reply.
    replyOnce(DiagnoseChooseTask::path(), success({{QStringLiteral("diagnoseItem"), node({})}}, 1));
    // The flag goes out as the number 1 here and as the text "1" in the list test, so both forms
    // are covered.
    EXPECT_FALSE(run([&](auto done) { choose.startTaskWithParams({}, done); }).data.isValid());
}

TEST_F(TriageRequestsTest, SurveyHandsBackTheReplyObjectOnSuccessOnly) {
    DiagnoseTask survey;
    replyOnce(DiagnoseTask::surveyPath(), success({{QStringLiteral("title"), QStringLiteral("x")}}));
    const Answer noUrl = run([&](auto done) { survey.surveyTaskWithParams({}, done); });
    // The reply has no "url", yet the whole object comes back: the task does not check for the
    // key, so its caller has to.
    EXPECT_EQ(noUrl.data.toMap().value(QStringLiteral("title")), QVariant(QStringLiteral("x")));
    replyOnce(DiagnoseTask::surveyPath(), success({{QStringLiteral("url"), QStringLiteral("https://a/b")}}, QStringLiteral("2")));
    const Answer flagged = run([&](auto done) { survey.surveyTaskWithParams({}, done); });
    EXPECT_FALSE(flagged.data.isValid());
    // The flag "2" withholds the data, but the caller still receives the Result and its code reads
    // 0. Code 0 alone therefore does not mean that there is data to use.
    EXPECT_EQ(net::Result::codeOf(flagged.result), 0);
}

// An HTTP error, a body that cannot be parsed and a dropped connection must look the same to the
// caller: a Result with one fixed code and message, and invalid data.
TEST_F(TriageRequestsTest, TransportFailuresGiveTheMadeEnvelopeAndNoData) {
    BodyPartTask parts;
    for (const char* kind : {"status", "unparsable", "drop"}) {
        SCOPED_TRACE(kind);
        // Set without "once", unlike replyOnce(): the network stack may send a request again after
        // a dropped connection, and the second sending has to meet the fault too.
        fault(BodyPartTask::path(), QString::fromLatin1(kind), {{QStringLiteral("status"), 500}});
        const Answer a = run([&](auto done) { parts.startTaskWithParams({}, done); });
        EXPECT_EQ(net::Result::codeOf(a.result), -8888);
        // A null result turns into an empty string, so the comparison fails instead of crashing
        // the test.
        EXPECT_EQ(a.result ? a.result->message() : QString(), QStringLiteral("请求失败"));
        EXPECT_FALSE(a.data.isValid());
        // The fault would otherwise stay in place and could answer the next kind's request.
        clearFaults();
    }
}
