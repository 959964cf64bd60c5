// The department and doctor records read replies by one rule: a key that is
// absent or null leaves the field at its start value; anything else is kept
// as given (an empty text is a value, digits in a text stay a text), except
// the fields read as integers.

#include "models/Doctor.h"
#include "models/Expert.h"
#include "models/ExpertTeam.h"
#include "models/HospDept.h"
#include "doctors/MenZhen.h"
#include "models/Schedule.h"
#include "home/DepartmentInfo.h"
#include "home/FeatureDept.h"
#include "home/StandardDept.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Text that parses to something other than an object would give an empty map, so a record built
// from it would look like one built from an empty reply.
QVariantMap recordDict(const char* json) { return kit::json::parse(QByteArray(json))->toMap(); }

// A value under test: absent, JSON null, the empty text, digits as text, a number.
struct Given {
    const char* name;
    QVariant value;   // invalid: the key is left out
};

// The order matters: the integer test picks these entries by index, 0 to 4, and pairs each with an
// expected number. The last two carry the same 4, once as text and once as a number, so a field
// that converts between them is noticed.
const QList<Given> kGivens = {
    {"missing", QVariant()},
    {"null", kit::null()},
    {"empty text", QStringLiteral("")},
    {"number as text", QStringLiteral("4")},
    {"text as number", qint64(4)},
};

// A field kept as the reply gives it.
struct KeptField {
    // The record name serves only the failure trace; the key is what goes into the reply, and read
    // builds the record from that reply and hands back the one field.
    const char* record;
    const char* key;
    std::function<QVariant(const QVariantMap&)> read;
};

// Turns a member pointer into a reader that builds a new record on each call. The field is
// returned by value, so it outlives the temporary record. The get() is needed because ->* works on
// a raw pointer, not on a smart one. T is deduced from the class that declares the member, so a
// member inherited from a base would build the base instead.
template <class T>
std::function<QVariant(const QVariantMap&)> field(QVariant T::*member) {
    return [member](const QVariantMap& d) { return net::makeModel<T>(d).get()->*member; };
}

TEST(DoctorRecords, TextAndNumberFieldsKeepTheReplyValueAsGiven) {
    using doctors::Doctor;
    using doctors::Expert;
    using doctors::ExpertTeam;
    using doctors::HospDept;
    using doctors::Schedule;
    // Each row ties a reply key to the field it must land in, and the two often differ:
    // shiftCaseId goes to ID, doctorRule to rule in one record but to doctorRule in another. Only
    // members declared as QVariant fit here; integer fields belong in the table of the next test.
    const QList<KeptField> fields = {
        {"Doctor", "doctorId", field(&Doctor::ID)},
        {"Doctor", "doctorName", field(&Doctor::name)},
        {"Doctor", "doctorTechnicalTitle", field(&Doctor::techicalTitle)},
        {"Doctor", "doctorAcademicTitle", field(&Doctor::academicalTitle)},
        {"Doctor", "doctorPhoto", field(&Doctor::photo)},
        {"Doctor", "feature", field(&Doctor::feature)},
        {"Doctor", "introduction", field(&Doctor::introduction)},
        {"Doctor", "departmentId", field(&Doctor::deptId)},
        {"Doctor", "departmentName", field(&Doctor::deptName)},
        {"Doctor", "hospitalId", field(&Doctor::hospitalId)},
        {"Doctor", "hospitalName", field(&Doctor::hospitalName)},
        {"Doctor", "doctorRule", field(&Doctor::rule)},
        {"Doctor", "haoyuanDetailStatus", field(&Doctor::doctorHaoyuanStatus)},
        {"Doctor", "haoyuanDetailStatusForDay", field(&Doctor::doctorHaoyuanStatusForDay)},
        {"Doctor", "teamName", field(&Doctor::teamName)},
        {"HospDept", "hospitalId", field(&HospDept::hospitalId)},
        {"HospDept", "hospitalName", field(&HospDept::hospitalName)},
        {"HospDept", "departmentId", field(&HospDept::departmentId)},
        {"HospDept", "departmentName", field(&HospDept::departmentName)},
        {"ExpertTeam", "teamName", field(&ExpertTeam::teamName)},
        {"ExpertTeam", "plusDemand", field(&ExpertTeam::plusDemand)},
        {"ExpertTeam", "url", field(&ExpertTeam::url)},
        {"Schedule", "shiftCaseId", field(&Schedule::ID)},
        {"Schedule", "price", field(&Schedule::price)},
        {"Schedule", "date", field(&Schedule::date)},
        {"Schedule", "apm", field(&Schedule::apm)},
        {"Schedule", "hospDeptId", field(&Schedule::hosDeptId)},
        {"Schedule", "hospDeptName", field(&Schedule::hosDeptName)},
        {"Schedule", "clinicType", field(&Schedule::clinicType)},
        {"Schedule", "orderNum", field(&Schedule::orderNum)},
        {"Expert", "doctorId", field(&Expert::doctorId)},
        {"Expert", "doctorName", field(&Expert::doctorName)},
        {"Expert", "doctorTechnicalTitle", field(&Expert::doctorTechnicalTitle)},
        {"Expert", "doctorAcademicTitle", field(&Expert::doctorAcademicTitle)},
        {"Expert", "hospitalId", field(&Expert::hospitalId)},
        {"Expert", "hospitalName", field(&Expert::hospitalName)},
        {"Expert", "departmentId", field(&Expert::departmentId)},
        {"Expert", "departmentName", field(&Expert::departmentName)},
        {"Expert", "doctorPhoto", field(&Expert::doctorPhoto)},
        {"Expert", "feature", field(&Expert::feature)},
        {"Expert", "introduction", field(&Expert::introduction)},
        {"Expert", "doctorRule", field(&Expert::doctorRule)},
        {"Expert", "slogan", field(&Expert::slogan)},
        {"Expert", "openRuleDes", field(&Expert::openRuleDes)},
        {"DepartmentInfo", "hospDeptRule", field(&DepartmentInfo::hospDeptRule)},
        {"DepartmentInfo", "featureFlag", field(&DepartmentInfo::featureFlag)},
        {"DepartmentInfo", "expetrtCount", field(&DepartmentInfo::expetrtCount)},
        {"FeatureDept", "hospDeptIntroduction", field(&FeatureDept::hospDeptIntroduction)},
        {"FeatureDept", "stdDeptName", field(&FeatureDept::stdDeptName)},
        {"StandardDept", "name", field(&StandardDept::deptName)},
    };
    for (const KeptField& f : fields) {
        for (const Given& g : kGivens) {
            SCOPED_TRACE(QStringLiteral("%1.%2 %3").arg(f.record, f.key, g.name).toStdString());
            // The extra key keeps the map from being empty, so the missing case tests an absent
            // key in a filled reply, and a key the record does not know must do no harm.
            QVariantMap d{{QStringLiteral("unrelated"), 1}};
            // JSON null is inserted like other values; only the missing case leaves the key out.
            if (g.value.isValid()) d.insert(QLatin1String(f.key), g.value);
            const QVariant got = f.read(d);
            // Absent and null must end alike, as an invalid QVariant, so code using the record
            // needs one check for both.
            if (!g.value.isValid() || kit::isNull(g.value)) {
                EXPECT_FALSE(got.isValid());
            } else {
                // Kind and content are checked separately, because as strings the text "4" and the
                // number 4 are equal, and a silent conversion would pass the second check alone.
                EXPECT_EQ(kit::isText(got), kit::isText(g.value));
                EXPECT_EQ(kit::stringValue(got), kit::stringValue(g.value));
            }
        }
    }
}

// A field read as an integer: absent, null and the empty text give 0.
struct IntField {
    // The reader returns qint64 for all fields, so 32-bit and 64-bit members can share one table
    // and one comparison.
    const char* record;
    const char* key;
    std::function<qint64(const QVariantMap&)> read;
};

TEST(DoctorRecords, IntegerFieldsReadNumbersAndDigitTextsAlike) {
    // Readers with a cast widen a narrower member. teamId and chatId are returned without one and
    // are the fields that must hold the large number in full.
    const QList<IntField> fields = {
        {"Schedule", "status", [](const QVariantMap& d) { return qint64(net::makeModel<doctors::Schedule>(d)->status); }},
        {"ExpertTeam", "teamId", [](const QVariantMap& d) { return net::makeModel<doctors::ExpertTeam>(d)->teamId; }},
        {"ExpertTeam", "chatId", [](const QVariantMap& d) { return net::makeModel<doctors::ExpertTeam>(d)->chatId; }},
        // An absent flag stays unknown (see the home records' test); what is
        // given reads as the others do.
        {"FeatureDept", "featureFlag", [](const QVariantMap& d) { return qint64(net::makeModel<FeatureDept>(d)->featureFlag.value_or(0)); }},
        {"FeatureDept", "recommType", [](const QVariantMap& d) { return qint64(net::makeModel<FeatureDept>(d)->recommType); }},
        {"TimeData", "timeType", [](const QVariantMap& d) { return qint64(net::makeModel<TimeData>(d)->timeType); }},
        {"TimeData", "haveShift", [](const QVariantMap& d) { return qint64(net::makeModel<TimeData>(d)->haveShift); }},
        {"WeekData", "week", [](const QVariantMap& d) { return qint64(net::makeModel<WeekData>(d)->week); }},
    };
    // Expected values sit beside the inputs: absent, null and empty text give 0, text "4" and
    // number 4 both give 4, and a minus sign in text is kept. The large number is 2^53 + 1, which
    // a double cannot hold; a reading that went through double would come out as 9007199254740992
    // and fail.
    const QList<std::pair<Given, qint64>> cases = {
        {kGivens[0], 0}, {kGivens[1], 0}, {kGivens[2], 0}, {kGivens[3], 4}, {kGivens[4], 4},
        {{"negative text", QStringLiteral("-3")}, -3},
        {{"large number", qint64(9007199254740993)}, 9007199254740993},
    };
    for (const IntField& f : fields) {
        for (const auto& [g, expected] : cases) {
            SCOPED_TRACE(QStringLiteral("%1.%2 %3").arg(f.record, f.key, g.name).toStdString());
            QVariantMap d;
            if (g.value.isValid()) d.insert(QLatin1String(f.key), g.value);
            // The read comes before the skip below, so the large number passes through the 32-bit
            // fields too, although its result is compared only for ExpertTeam.
            const qint64 got = f.read(d);
            // 32-bit fields keep what fits.
            if (expected > INT_MAX && QByteArray(f.record) != "ExpertTeam") continue;
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(DoctorRecords, ListFieldsAreAbsentWithoutAnArrayAndSkipNonObjects) {
    struct Case {
        const char* json;
        int count;   // -1: no list
    };
    // "L" stands for the list key and is replaced by a real one before parsing. An empty array is
    // a list of 0 entries, which differs from no list at all. In the last case only {"a": 1} is an
    // object, so one of the four entries remains.
    const QList<Case> cases = {
        {R"({})", -1},
        {R"({"L": null})", -1},
        {R"({"L": "text"})", -1},
        {R"({"L": {"a": 1}})", -1},
        {R"({"L": []})", 0},
        {R"({"L": ["text", {"a": 1}, 3, null]})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The search includes the quotes, so only the whole key "L" is replaced: {"L": []} becomes
        // {"hospDeptList": []}. The {} case has nothing to replace and stays the absent-key case
        // for each record.
        auto as = [&](const char* key) {
            QByteArray json(c.json);
            json.replace("\"L\"", QByteArray("\"") + key + "\"");
            return recordDict(json.constData());
        };
        const auto doctor = net::makeModel<doctors::Doctor>(as("hospDeptList"));
        // A second Doctor is built because each reply carries one list key; the two lists are thus
        // tested apart.
        const auto team = net::makeModel<doctors::Doctor>(as("teamList"));
        const auto group = net::makeModel<StandardDept>(as("childs"));
        for (const QVariant& list : {doctor->hospDeptList, team->teamList, group->childs}) {
            if (c.count < 0) EXPECT_FALSE(list.isValid());
            else {
                // An invalid QVariant also turns into an empty list, so without this check a
                // missing list would pass where a count of 0 is expected.
                ASSERT_TRUE(list.isValid());
                EXPECT_EQ(list.toList().size(), c.count);
            }
        }
    }
}

TEST(DoctorRecords, DoctorReadsSlotsLeftAndExpertTeamFromTheirValues) {
    struct Case {
        const char* json;
        bool slotsLeft;
        bool expertTeam;
    };
    // Status 4 means slots are left whether it comes as a number or as text, while 3, null and an
    // absent key do not. For the team, 无 counts as no team, just like an empty or absent name, so
    // testing the name for emptiness would not be enough.
    const QList<Case> cases = {
        {R"({"haoyuanDetailStatus": 4, "teamName": "高危妊娠专家团队"})", true, true},
        {R"({"haoyuanDetailStatus": "4", "teamName": "专家"})", true, true},
        {R"({"haoyuanDetailStatus": 3, "teamName": "无"})", false, false},
        {R"({"haoyuanDetailStatus": null, "teamName": ""})", false, false},
        {R"({})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto doctor = net::makeModel<doctors::Doctor>(recordDict(c.json));
        EXPECT_EQ(doctor->hasSlotsLeft(), c.slotsLeft);
        EXPECT_EQ(doctor->hasExpertTeam(), c.expertTeam);
    }
}

TEST(DoctorRecords, DepartmentDetailKeepsTheFlagAsTextButTheFeaturedReadingIsAnInteger) {
    // One reply feeds both records, so the same text "1" must stay text in one and become the
    // integer 1 in the other.
    const QVariantMap d = recordDict(R"({"featureFlag": "1", "hospDeptName": "产科"})");
    EXPECT_EQ(net::makeModel<DepartmentInfo>(d)->featureFlag, QVariant(QStringLiteral("1")));
    // An empty optional never equals 1, so this also proves that the flag is present.
    EXPECT_EQ(net::makeModel<FeatureDept>(d)->featureFlag, 1);
    // Without the flag neither reading has one: not featured unless the
    // back-end says so.
    EXPECT_FALSE(net::makeModel<FeatureDept>(QVariantMap{})->featureFlag.has_value());
    // Here absence shows as an invalid QVariant rather than as an empty optional, so callers must
    // test the two records differently.
    EXPECT_FALSE(net::makeModel<DepartmentInfo>(QVariantMap{})->featureFlag.isValid());
}

TEST(TimetableRecords, ExpertNamesJoinTheNamesInOrder) {
    struct Case {
        const char* json;
        const char* names;
    };
    // A separator stands between all kept entries, even nameless ones: three entries with the
    // middle name missing give "宋菲, , 林清", and an empty last name leaves a trailing separator. An
    // entry that is not an object is dropped before joining, so "x" leaves neither a name nor a
    // separator.
    const QList<Case> cases = {
        {R"({"datas": [{"expertName": "宋菲"}, {"expertName": "朱安宁"}, {"expertName": "林清"}]})", "宋菲, 朱安宁, 林清"},
        {R"({"datas": [{"expertName": "宋菲"}, {"expertId": "1"}, {"expertName": "林清"}]})", "宋菲, , 林清"},
        {R"({"datas": [{"expertName": "宋菲"}, {"expertName": ""}]})", "宋菲, "},
        {R"({"datas": []})", ""},
        {R"({"datas": ["x", {"expertName": "宋菲"}]})", "宋菲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto time = net::makeModel<TimeData>(recordDict(c.json));
        // The list must be present even when it is empty; an empty expertNames alone cannot tell
        // an empty list from a missing one.
        ASSERT_TRUE(time->datas.has_value());
        EXPECT_EQ(time->expertNames, QString::fromUtf8(c.names));
    }
    // Null leaves the optional without a value, unlike the empty array above.
    EXPECT_FALSE(net::makeModel<TimeData>(recordDict(R"({"datas": null})"))->datas.has_value());
}

} // namespace
