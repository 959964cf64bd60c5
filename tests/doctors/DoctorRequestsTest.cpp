// The doctor and department requests against the sandbox, with replies
// shaped by its faults: what each hands its caller on success and on the
// ways a reply can fail.

#include "ScreenTest.h"

#include "models/Doctor.h"
#include "doctors/DoctorInfoTask.h"
#include "doctors/DoctorListTask.h"
#include "doctors/ExpertTask.h"
#include "doctors/GetDepartListTask.h"
#include "doctors/GetKeShiPaiBanTask.h"
#include "doctors/MenZhen.h"
#include "models/Schedule.h"
#include "doctors/ScheduleListTask.h"
#include "home/DepartmentsTask.h"
#include "home/StandardDept.h"
#include "net/DataTools.h"
#include "net/List.h"

#include "kit/testing/Testing.h"

#include <functional>

namespace {

class DoctorRequestsTest : public apptest::ScreenTest {
protected:
    struct Answer {
        bool called = false;
        net::ResultPtr result;
        QVariant data;
    };
    // Runs `start` with a completion and waits for it.
    Answer run(const std::function<void(net::TaskBase::Completion)>& start) {
        // The answer is shared with the completion, because a reply may still arrive after the
        // wait has given up and run() has returned.
        auto answer = std::make_shared<Answer>();
        start([answer](const net::ResultPtr& r, const QVariant& d) {
            answer->called = true;
            answer->result = r;
            answer->data = d;
        });
        // The wait has a limit, and its outcome is not looked at here. After a time-out the
        // returned copy has `called` false and no data, so a test that expects missing data must
        // assert on `called` as well.
        kit::test::waitUntil([&] { return answer->called; }, 10000);
        return *answer;
    }
    // The envelope lies at the same level as the data, so a code or flag key in the data is
    // overwritten. Success needs both values to be "0".
    static QVariantMap success(const QVariantMap& data) {
        QVariantMap reply = data;
        reply.insert(QStringLiteral("code"), QStringLiteral("0"));
        reply.insert(QStringLiteral("flag"), QStringLiteral("0"));
        return reply;
    }
    // The fault answers a single request; later ones get the sandbox's own answer again.
    void replyOnce(const QString& path, const QVariant& reply) {
        fault(path, QStringLiteral("reply"), {{QStringLiteral("once"), true}, {QStringLiteral("reply"), reply}});
    }
};

TEST_F(DoctorRequestsTest, SeededDoctorDecodesWithItsDepartmentsAndTeam) {
    DoctorInfoTask task;
    const Answer a = run([&](auto done) {
        task.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                                  {QStringLiteral("returnQrCodeUrl"), 0},
                                  {QStringLiteral("departmentId"), QStringLiteral("2001")}},
                                 done);
    });
    const auto doctor = kit::unwrap<doctors::Doctor>(a.data);
    ASSERT_TRUE(doctor);
    EXPECT_EQ(kit::stringValue(doctor->ID), QStringLiteral("3001"));
    EXPECT_EQ(kit::stringValue(doctor->deptName), QStringLiteral("产科"));
    // The sizes are asserted and not just expected, since at(0) on an empty list would end the
    // whole run.
    ASSERT_EQ(doctor->hospDepts().size(), 1);
    EXPECT_EQ(kit::stringValue(doctor->hospDepts().at(0)->departmentId), QStringLiteral("2001"));
    ASSERT_EQ(doctor->teams().size(), 1);
    EXPECT_GT(doctor->teams().at(0)->teamId, 0);
    EXPECT_TRUE(doctor->hasExpertTeam());
    // The photo's address has to be complete, with scheme and host. The comparison stops at the
    // colon because the port is not fixed here.
    EXPECT_TRUE(kit::stringValue(doctor->photo).startsWith(QStringLiteral("https://127.0.0.1:")));
    EXPECT_FALSE(task.currentOperation());   // dropped when the reply came
}

TEST_F(DoctorRequestsTest, ASecondDoctorRequestCancelsTheFirst) {
    // The delay holds back the first reply, so that request is still open when the second one
    // starts. Without it the first could be finished before there was anything to cancel.
    fault(DoctorInfoTask::path(), QStringLiteral("delay"), {{QStringLiteral("once"), true}, {QStringLiteral("delayMs"), 500}});
    DoctorInfoTask task;
    auto first = std::make_shared<Answer>();
    auto second = std::make_shared<Answer>();
    // run() waits for its own answer before it returns, so two overlapping requests cannot go
    // through it. This makes a completion that fills the record it is given, and each request gets
    // its own.
    auto keep = [](std::shared_ptr<Answer> into) {
        return [into](const net::ResultPtr& r, const QVariant& d) {
            into->called = true;
            into->result = r;
            into->data = d;
        };
    };
    task.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")}}, keep(first));
    task.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3002")}}, keep(second));
    ASSERT_TRUE(kit::test::waitUntil([&] { return first->called && second->called; }, 10000));
    // A cancelled request still calls its completion, with code -9999 and no data, so a caller
    // waiting for the end of the request gets one.
    EXPECT_EQ(net::Result::codeOf(first->result), -9999);
    EXPECT_FALSE(first->data.isValid());
    const auto doctor = kit::unwrap<doctors::Doctor>(second->data);
    ASSERT_TRUE(doctor);
    EXPECT_EQ(kit::stringValue(doctor->ID), QStringLiteral("3002"));
}

// One request, one shaped reply, the data it must give.
struct Case {
    const char* name;
    QString path;
    std::function<void(net::TaskBase::Completion)> start;
    QVariant reply;                                  // invalid: the sandbox's own answer
    // A failed assert inside a check leaves that lambda and not the loop, so the later cases still
    // run.
    std::function<void(const QVariant& data)> check;
};

TEST_F(DoctorRequestsTest, RepliesDecodeOnlyOnSuccessAndByTheirOwnKey) {
    // The tasks stand outside the table because the start lambdas hold them by reference and the
    // replies come later; they have to live until the last case is done.
    DoctorInfoTask info;
    ScheduleListTask schedules;
    DoctorListTask doctorList;
    ExpertTask experts;
    GetDepartListTask departList;
    GetKeShiPaiBanTask plan;
    DepartmentsTask departments;
    auto none = [](const QVariant& data) { EXPECT_FALSE(data.isValid()); };
    const QList<Case> cases = {
        {"doctor detail without doctor keys is an empty doctor", DoctorInfoTask::path(),
         [&](auto done) { info.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")}}, done); },
         success({}),
         [](const QVariant& data) {
             // A successful envelope is enough for an object: the caller gets a doctor whose
             // fields are unset, not missing data. Code that reads the ID must therefore allow for
             // an invalid value.
             const auto d = kit::unwrap<doctors::Doctor>(data);
             ASSERT_TRUE(d);
             EXPECT_FALSE(d->ID.isValid());
             EXPECT_FALSE(d->hospDeptList.isValid());
         }},
        {"code 0 with flag 1 gives nothing", DoctorInfoTask::path(),
         [&](auto done) { info.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")}}, done); },
         QVariantMap{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("flag"), QStringLiteral("1")},
                     {QStringLiteral("doctorId"), QStringLiteral("3001")}},
         none},
        {"schedules without items give nothing", ScheduleListTask::path(),
         [&](auto done) { schedules.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")}}, done); },
         success({}), none},
        {"seeded schedules", ScheduleListTask::path(),
         [&](auto done) {
             schedules.startTaskWithParams({{QStringLiteral("doctorId"), QStringLiteral("3001")},
                                            {QStringLiteral("hospDeptId"), QStringLiteral("")},
                                            {QStringLiteral("type"), QStringLiteral("0")}},
                                           done);
         },
         QVariant(),
         [](const QVariant& data) {
             const auto list = net::DataTools::models<doctors::Schedule>(data);
             ASSERT_FALSE(list.isEmpty());
             for (const auto& s : list) {
                 // Ten characters is the length of a date such as 2015-03-01, so a date with a
                 // time after it would fail.
                 EXPECT_EQ(kit::stringValue(s->date).size(), 10);
                 EXPECT_GE(s->status, 0);
                 EXPECT_LE(s->status, 5);
             }
         }},
        {"same-day doctors under items give a list without items", DoctorListTask::denghoPath(),
         [&](auto done) {
             doctorList.startTaskForImmediateDenghoWithParams({{QStringLiteral("departmentId"), QStringLiteral("2001")}}, done);
         },
         success({{QStringLiteral("pageNo"), 1}, {QStringLiteral("recordCount"), 1},
                  {QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("doctorId"), QStringLiteral("1")}}}}}),
         [](const QVariant& data) {
             const auto list = kit::unwrap<net::List>(data);
             ASSERT_TRUE(list);
             // The reply has one doctor under "items", yet the list has none: this request does
             // not take its doctors from that key, while recordCount is read from the reply as
             // usual.
             EXPECT_FALSE(list->items.isValid());
             EXPECT_EQ(list->recordCount, 1);
         }},
        {"recommended doctors", ExpertTask::path(),
         [&](auto done) { experts.startExpertTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2001")}}, done); },
         QVariant(),
         [](const QVariant& data) { EXPECT_EQ(data.toList().size(), 3); }},
        {"clinic group on the second client", GetDepartListTask::path(),
         [&](auto done) { departList.startTaskWithParams({{QStringLiteral("clinicType"), 1}}, done); },
         QVariant(),
         [](const QVariant& data) { EXPECT_FALSE(data.toList().isEmpty()); }},
        {"weekly plan", GetKeShiPaiBanTask::path(),
         [&](auto done) { plan.startTaskWithParams({{QStringLiteral("deptId"), QStringLiteral("2001")}}, done); },
         QVariant(),
         [](const QVariant& data) {
             const auto m = kit::unwrap<MenZhen>(data);
             ASSERT_TRUE(m);
             EXPECT_EQ(m->deptName, QStringLiteral("产科"));
             EXPECT_EQ(m->weekDatas.size(), 7);
         }},
        {"department groups with both key pairs and an empty group", DepartmentsTask::path(),
         [&](auto done) { departments.startTaskWithParams({}, done); },
         success({{QStringLiteral("depts"),
                   QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("妇产科")},
                                            {QStringLiteral("childs"),
                                             QVariantList{QVariantMap{{QStringLiteral("deptId"), 1}, {QStringLiteral("deptName"), QStringLiteral("产科")}},
                                                          QStringLiteral("x"), 3,
                                                          QVariantMap{{QStringLiteral("id"), QStringLiteral("2")}, {QStringLiteral("name"), QStringLiteral("妇科")}}}}},
                                QVariantMap{{QStringLiteral("name"), QStringLiteral("空")}, {QStringLiteral("childs"), QVariantList()}},
                                QStringLiteral("not a group")}}}),
         [](const QVariant& data) {
             const auto groups = net::DataTools::models<StandardDept>(data);
             // Of the three entries under "depts" the plain text is skipped, which leaves two
             // groups.
             ASSERT_EQ(groups.size(), 2);
             const auto first = groups.at(0)->departments();
             // Four children give two departments, because "x" and 3 are no dictionaries. The
             // first one left carries deptId and deptName, the second id and name, and the second
             // pair has to fill the same kind of record.
             ASSERT_EQ(first.size(), 2);
             EXPECT_EQ(kit::stringValue(first.at(1)->ID), QStringLiteral("2"));
             EXPECT_EQ(kit::stringValue(first.at(1)->name), QStringLiteral("妇科"));
             // The empty group is kept: its list of children is a valid value that yields no
             // departments.
             EXPECT_TRUE(groups.at(1)->childs.isValid());
             EXPECT_TRUE(groups.at(1)->departments().isEmpty());
         }},
        {"department groups without depts give nothing", DepartmentsTask::path(),
         [&](auto done) { departments.startTaskWithParams({}, done); }, success({}), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared before each case, so that one the case before did not use up cannot
        // answer this request.
        clearFaults();
        if (c.reply.isValid()) replyOnce(c.path, c.reply);
        const Answer a = run(c.start);
        // The cases that expect nothing depend on this line: after a time-out the data is invalid
        // too, and their check alone would pass.
        ASSERT_TRUE(a.called);
        c.check(a.data);
    }
}

TEST_F(DoctorRequestsTest, FailedRepliesGiveTheEnvelopeAndNoData) {
    struct Failure {
        const char* name;
        QString kind;
        QVariantMap more;
        int code;   // the envelope's code; 0 for no envelope
    };
    // An error status and a dropped connection share the code -8888, while a refusal keeps the
    // back-end's own code, 1. For the reply that is not JSON only the missing data is checked.
    const QList<Failure> failures = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, -8888},
        {"not JSON", QStringLiteral("unparsable"), {}, 0},
        {"dropped", QStringLiteral("drop"), {}, -8888},
        {"refused", QStringLiteral("code"), {{QStringLiteral("code"), QStringLiteral("1")}}, 1},
    };
    // One task serves the four failures in turn, so a failed request must not keep the next one
    // from starting.
    DoctorListTask task;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        clearFaults();
        // This fault has no "once" and stays in force until the next round clears it, so a
        // repeated request would fail in the same way.
        fault(DoctorListTask::path(), f.kind, f.more);
        const Answer a = run([&](auto done) {
            task.startTaskWithParams({{QStringLiteral("department"), QStringLiteral("2001")},
                                      {QStringLiteral("pageNo"), QStringLiteral("1")},
                                      {QStringLiteral("pageSize"), QStringLiteral("10")}},
                                     done);
        });
        ASSERT_TRUE(a.called);
        EXPECT_FALSE(a.data.isValid());
        if (f.code != 0) {
            EXPECT_EQ(net::Result::codeOf(a.result), f.code);
        }
    }
}

} // namespace
