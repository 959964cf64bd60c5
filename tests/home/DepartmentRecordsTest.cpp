// The department records (groups, detail, featured detail, pictures) as they
// read replies, and their four requests against the sandbox: the paths and
// bodies they post, the seeded answers, and the ways a reply can fail.

#include "ScreenTest.h"

#include "home/DepartmentInfo.h"
#include "home/DepartmentTask.h"
#include "home/DepartmentsTask.h"
#include "home/DeptPic.h"
#include "home/DeptPicTask.h"
#include "home/FeatureDept.h"
#include "home/FeatureDeptTask.h"
#include "home/StandardDept.h"
#include "net/DataTools.h"
#include "net/List.h"
#include "net/Result.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"

#include <QNetworkAccessManager>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Text that does not parse, or is not an object, gives an empty map instead of an error, so a typo
// in a literal shows up only in the checks that use it.
QVariantMap json(const char* text) { return kit::json::parse(QByteArray(text)).value_or(QVariant()).toMap(); }

TEST(DepartmentRecordsTest, RecordsTakeOnlyPresentValuesAndReadTheFeaturedFlagAsTheyShould) {
    // One literal reply and what the records must make of it. A row whose check is null holds an
    // array of groups instead of an object, and the loop below handles it separately.
    struct Case {
        const char* name;
        const char* reply;
        std::function<void(const QVariantMap&)> check;
    };
    const Case cases[] = {
        {"a group keeps only the dictionaries of its departments",
         R"({"name": "妇产科", "childs": [{"deptId": "2001", "deptName": "产科"}, "产科", 7]})",
         [](const QVariantMap& d) {
             // The names cross over here: the group's deptName is read from "name", while the
             // department's name is read from "deptName". Of the three childs entries, the text
             // and the number are dropped, which leaves one.
             const auto g = net::makeModel<StandardDept>(d);
             EXPECT_EQ(kit::stringValue(g->deptName), "妇产科");
             ASSERT_EQ(g->departments().size(), 1);
             EXPECT_EQ(kit::stringValue(g->departments().at(0)->name), "产科");
         }},
        {"an empty childs array is an empty list, no childs none",
         R"([{"name": "空", "childs": []}, {"name": "无"}, {"name": "错", "childs": "x"}])",
         nullptr},
        {"without featureFlag: unknown as a featured department, nothing as a detail",
         R"({"hospDeptId": "2001", "hospDeptName": "产科", "hospDeptIntroduction": "介绍"})",
         [](const QVariantMap& d) {
             // FeatureDept holds the flag as an optional integer and DepartmentInfo as a raw
             // variant, so "not sent" is an empty optional in one and an invalid variant in the
             // other. The empty optional must not compare equal to 0, because 0 is the value that
             // means featured.
             const auto f = net::makeModel<FeatureDept>(d);
             EXPECT_FALSE(f->featureFlag.has_value()) << "not featured unless the back-end says 0";
             EXPECT_FALSE(f->featureFlag == 0);
             EXPECT_EQ(kit::stringValue(f->hospDeptIntroduction), "介绍");
             EXPECT_FALSE(net::makeModel<DepartmentInfo>(d)->featureFlag.isValid());
         }},
        {"featureFlag as a text: an integer there, the text here",
         R"({"featureFlag": "1", "recommType": "3", "expetrtCount": 12})",
         [](const QVariantMap& d) {
             // The same reply is read in two ways: FeatureDept turns the texts "1" and "3" into
             // the integers 1 and 3, while DepartmentInfo keeps the text "1" as it came.
             const auto f = net::makeModel<FeatureDept>(d);
             EXPECT_EQ(f->featureFlag, 1);
             EXPECT_EQ(f->recommType, 3);
             EXPECT_EQ(f->expetrtCount, 12);
             const auto info = net::makeModel<DepartmentInfo>(d);
             EXPECT_EQ(info->featureFlag, QVariant(QStringLiteral("1")));
             EXPECT_EQ(info->expetrtCount, QVariant(12));
         }},
        {"an explicit 0 is featured", R"({"featureFlag": 0})",
         [](const QVariantMap& d) { EXPECT_EQ(net::makeModel<FeatureDept>(d)->featureFlag, 0); }},
        {"null is as good as missing",
         R"({"hospDeptId": null, "featureFlag": null, "recommType": null, "hospDeptRule": null,
             "pictureUrl": null, "name": null, "childs": null})",
         [](const QVariantMap& d) {
             EXPECT_FALSE(net::makeModel<FeatureDept>(d)->featureFlag.has_value());
             // Unlike featureFlag, recommType has no empty state: a null reads as 0, so the record
             // cannot tell it from a 0 that was sent.
             EXPECT_EQ(net::makeModel<FeatureDept>(d)->recommType, 0);
             EXPECT_FALSE(net::makeModel<DepartmentInfo>(d)->hospDeptId.isValid());
             EXPECT_FALSE(net::makeModel<DepartmentInfo>(d)->hospDeptRule.isValid());
             EXPECT_FALSE(net::makeModel<DeptPic>(d)->pictureUrl.isValid());
             EXPECT_FALSE(net::makeModel<StandardDept>(d)->childs.isValid());
         }},
        {"a number id stays a number",
         R"({"hospDeptId": 2001, "stdDeptId": "S001", "pictureUrl": "https://h/p.svg", "pictureName": "门诊"})",
         [](const QVariantMap& d) {
             // Ids keep the type they were sent with, so code that needs a text has to convert, as
             // kit::stringValue does elsewhere in these tests.
             EXPECT_EQ(net::makeModel<DepartmentInfo>(d)->hospDeptId, QVariant(qint64(2001)));
             EXPECT_EQ(net::makeModel<FeatureDept>(d)->stdDeptId, QVariant(QStringLiteral("S001")));
             EXPECT_EQ(kit::stringValue(net::makeModel<DeptPic>(d)->pictureName), "门诊");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as a variant because the top level may be an object or an array; each branch below
        // converts it to the one it expects.
        const QVariant parsed = kit::json::parse(QByteArray(c.reply)).value_or(QVariant());
        if (c.check) {
            c.check(parsed.toMap());
            continue;
        }
        // The three groups differ only in childs: an empty array, no key, and the text "x".
        const QVariantList groups = parsed.toList();
        const auto empty = net::makeModel<StandardDept>(groups.at(0).toMap());
        // An empty array stays valid although it yields no departments, which keeps "has none"
        // apart from "was not told".
        EXPECT_TRUE(empty->childs.isValid());
        EXPECT_TRUE(empty->departments().isEmpty());
        EXPECT_FALSE(net::makeModel<StandardDept>(groups.at(1).toMap())->childs.isValid());
        // A value of the wrong type is dropped as if the key were missing, so "x" never reaches
        // departments().
        EXPECT_FALSE(net::makeModel<StandardDept>(groups.at(2).toMap())->childs.isValid());
    }
}

class DepartmentRequestsTest : public apptest::ScreenTest {
protected:
    // Counts the completions instead of noting that one came, so a request answered twice can be
    // told from one answered once.
    struct Answer {
        int calls = 0;
        net::ResultPtr result;
        QVariant data;
    };
    // Starts a request without waiting, which lets a test have several under way. The completion
    // shares ownership of the answer, so it may run after the caller has let go of its pointer.
    std::shared_ptr<Answer> start(const std::function<void(net::TaskBase::Completion)>& run) {
        auto answer = std::make_shared<Answer>();
        run([answer](const net::ResultPtr& r, const QVariant& d) {
            ++answer->calls;
            answer->result = r;
            answer->data = d;
        });
        return answer;
    }
    // Returns a snapshot taken once the first completion has been seen; a later one would not show
    // in it. After a timeout the wait is reported and the snapshot has calls 0 and invalid data.
    Answer runOnce(const std::function<void(net::TaskBase::Completion)>& run) {
        const auto answer = start(run);
        EXPECT_TRUE(waitUntil([&] { return answer->calls > 0; }));
        return *answer;
    }
    // Reads the newest request recorded for the path. No request, an unreadable body and an empty
    // object all give an empty map, so a test that expects an empty body must first check that a
    // request was made.
    QVariantMap lastBody(const QString& path) const {
        const QVariantList all = requests(path);
        if (all.isEmpty()) return {};
        return kit::json::parse(all.constLast().toMap().value(QStringLiteral("body")).toString().toUtf8())
            .value_or(QVariant())
            .toMap();
    }

    // One task object of each kind serves a whole test, so requests that overlap or follow a
    // failure go through the same object.
    DepartmentsTask groups;
    DepartmentTask detail;
    FeatureDeptTask featured;
    DeptPicTask pictures;
};

TEST_F(DepartmentRequestsTest, TheFourRequestsPostTheirBodiesAndReadTheSeededDepartments) {
    // The appointment list's groups.
    Answer a = runOnce([&](auto done) { groups.startTaskWithParams({{QStringLiteral("haoyuan"), 8}}, done); });
    EXPECT_EQ(lastBody(DepartmentsTask::path()), QVariantMap({{QStringLiteral("haoyuan"), 8}}));
    const auto all = net::DataTools::models<StandardDept>(a.data);
    // Guards the at(0) calls below, and stays true if more groups are seeded.
    ASSERT_GE(all.size(), 4);
    EXPECT_EQ(kit::stringValue(all.at(0)->deptName), "妇产科");
    EXPECT_EQ(kit::stringValue(all.at(0)->departments().at(0)->name), "产科");

    // The same-day list: only departments with a clinic today, an empty body.
    a = runOnce([&](auto done) { groups.startTaskForImmediateDenghoWithParams({}, done); });
    // Comes before the body check because lastBody() is also empty when nothing was posted.
    ASSERT_EQ(requests(DepartmentsTask::denghoPath()).size(), 1);
    EXPECT_TRUE(lastBody(DepartmentsTask::denghoPath()).isEmpty());
    // Departments are counted across the groups, and the same-day count is held between 1 and the
    // full count, so the check does not depend on how many clinics a given day has.
    int today = 0, everyday = 0;
    for (const auto& g : net::DataTools::models<StandardDept>(a.data)) today += int(g->departments().size());
    for (const auto& g : all) everyday += int(g->departments().size());
    EXPECT_GT(today, 0);
    EXPECT_LE(today, everyday);

    // One department's detail, read both ways.
    const QVariantMap department{{QStringLiteral("hospDeptId"), QStringLiteral("2001")}};
    a = runOnce([&](auto done) { detail.departmentTaskWithParams(department, done); });
    EXPECT_EQ(lastBody(DepartmentTask::path()), department);
    const auto info = kit::unwrap<DepartmentInfo>(a.data);
    ASSERT_TRUE(info);
    EXPECT_EQ(kit::stringValue(info->hospDeptName), "产科");
    EXPECT_TRUE(kit::stringValue(info->hospDeptRule).contains("放号"));
    // Department 2001 is seeded as featured: the detail keeps the number 0 as sent, and the
    // featured record below reads the same department's flag as the integer 0.
    EXPECT_EQ(info->featureFlag, QVariant(qint64(0)));

    a = runOnce([&](auto done) { featured.startTaskWithParams(department, done); });
    const auto feature = kit::unwrap<FeatureDept>(a.data);
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->featureFlag, 0);
    EXPECT_EQ(kit::stringValue(feature->stdDeptName), "产科");
    EXPECT_FALSE(kit::stringValue(feature->hospDeptIntroduction).isEmpty());

    // Its pictures: drawn ones on the sandbox, in their order.
    a = runOnce([&](auto done) { pictures.startTaskWithParams(department, done); });
    EXPECT_EQ(lastBody(DeptPicTask::path()), department);
    // Pictures arrive as a net::List page whose items still have to be turned into records,
    // whereas the groups above are read straight from the data.
    const auto list = kit::unwrap<net::List>(a.data);
    ASSERT_TRUE(list);
    const auto pics = net::modelsOf<DeptPic>(list->items);
    ASSERT_EQ(pics.size(), 2);
    EXPECT_EQ(list->recordCount, 2);
    const QString address = kit::stringValue(pics.at(0)->pictureUrl);
    // The address is complete, host included, so it can be loaded without adding a base address.
    EXPECT_TRUE(address.startsWith(sandbox().baseURL())) << address.toStdString();
    EXPECT_TRUE(kit::stringValue(pics.at(0)->pictureName).startsWith("产科"));
    // A department without pictures has an empty page.
    a = runOnce([&](auto done) { pictures.startTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2003")}}, done); });
    // An empty result is still a page with no items. The failure test below expects invalid data
    // instead, so callers can tell the two apart.
    ASSERT_TRUE(kit::unwrap<net::List>(a.data));
    EXPECT_TRUE(net::modelsOf<DeptPic>(kit::unwrap<net::List>(a.data)->items).isEmpty());
}

TEST_F(DepartmentRequestsTest, NoRequestCancelsAnotherAndEveryFailureGivesNoData) {
    // Two detail requests in a row: both are sent and both answered.
    const auto first = start([&](auto done) { detail.departmentTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2001")}}, done); });
    const auto second = start([&](auto done) { detail.departmentTaskWithParams({{QStringLiteral("hospDeptId"), QStringLiteral("2002")}}, done); });
    // Asks for exactly one completion each. If the second request cancelled the first, or one were
    // answered twice before the other came, this would never become true.
    ASSERT_TRUE(waitUntil([&] { return first->calls == 1 && second->calls == 1; }));
    // Different departments are asked for, so answers handed to the wrong completion would show up
    // here.
    EXPECT_EQ(kit::stringValue(kit::unwrap<DepartmentInfo>(first->data)->hospDeptName), "产科");
    EXPECT_EQ(kit::stringValue(kit::unwrap<DepartmentInfo>(second->data)->hospDeptName), "围产医学");

    // kind and more are passed to fault() as they are; code is what the result must report
    // afterwards.
    struct Failure {
        const char* name;
        QString kind;
        QVariantMap more;
        int code;   // the envelope's code
    };
    // The first three never yield a usable reply and end with code -8888. The last is well-formed
    // JSON with code 0 and is refused by its flag alone, so the code stays 0 and does not reveal
    // the failure; the department fields it carries must still not reach the caller.
    const QList<Failure> failures = {
        {"server error", QStringLiteral("status"), {{QStringLiteral("status"), 500}}, -8888},
        {"not JSON", QStringLiteral("unparsable"), {}, -8888},
        {"dropped", QStringLiteral("drop"), {}, -8888},
        {"code 0, flag 1, with the department", QStringLiteral("reply"),
         {{QStringLiteral("reply"), json(R"({"code": "0", "flag": "1", "hospDeptId": "2001", "featureFlag": 0,
                                              "depts": [], "items": []})")}},
         0},
    };
    using Start = std::function<void(net::TaskBase::Completion)>;
    // Each path must be the one its starter posts to, because the fault is set by path: with a
    // wrong one the request would succeed and the check for invalid data would fail. The groups
    // task appears twice, once for each of its paths.
    const QList<QPair<QString, Start>> requestsToFail = {
        {DepartmentsTask::path(), [&](auto done) { groups.startTaskWithParams({}, done); }},
        {DepartmentsTask::denghoPath(), [&](auto done) { groups.startTaskForImmediateDenghoWithParams({}, done); }},
        {DepartmentTask::path(), [&](auto done) { detail.departmentTaskWithParams({{"hospDeptId", "2001"}}, done); }},
        {FeatureDeptTask::path(), [&](auto done) { featured.startTaskWithParams({{"hospDeptId", "2001"}}, done); }},
        {DeptPicTask::path(), [&](auto done) { pictures.startTaskWithParams({{"hospDeptId", "2001"}}, done); }},
    };
    // Five requests by four failures make 20 rounds, all through the fixture's same four task
    // objects.
    for (const auto& [path, run] : requestsToFail) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(path.toStdString() + ": " + f.name);
            clearFaults();
            // Until cleared: the network stack sends a dropped request again
            // by itself, up to three more times.
            fault(path, f.kind, f.more);
            const Answer a = runOnce(run);
            // However often the network stack sends a dropped request again, the caller must hear
            // of it once.
            EXPECT_EQ(a.calls, 1);
            EXPECT_FALSE(a.data.isValid());
            EXPECT_EQ(net::Result::codeOf(a.result), f.code);
        }
        // Once the fault is gone the same request reads its data again.
        clearFaults();
        // Shows that four failures in a row leave the task object usable.
        EXPECT_TRUE(runOnce(run).data.isValid());
    }
}

} // namespace
