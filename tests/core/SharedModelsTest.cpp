/*
 * Checks how the session models are filled from JSON replies: which key wins, which values count
 * as missing, and how texts and numbers are read for typed fields. Most tests parse a literal into
 * a map, pass it to net::makeModel and read the fields back. One test instead covers what
 * OrderInfo::clear leaves in place, and the last calls the copyPresent helper directly, once per
 * field type.
 */
#include "session/Contact.h"
#include "session/Department.h"
#include "session/OrderInfo.h"
#include "session/RequireConfig.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>

using namespace session;

namespace {
// Text that does not parse becomes an empty map instead of an error, so a typo in a literal shows
// up as missing fields in the test that uses it.
QVariantMap jsonDict(const char* json) { return kit::json::parse(QByteArray(json)).value_or(QVariant()).toMap(); }
}

TEST(Department, EitherKeyPairWithTheStringTest) {
    // The empty deptId fails the string test, so the value under id is taken instead.
    auto d = net::makeModel<Department>(jsonDict(R"({"deptId": "", "id": "7", "name": "眼科"})"));
    EXPECT_EQ(d->ID, QVariant("7"));
    EXPECT_EQ(d->name, QVariant("眼科"));
    // When both keys of a pair hold a usable value, deptId and deptName win over id and name.
    d = net::makeModel<Department>(jsonDict(R"({"deptId": 12, "id": "7", "deptName": "内科", "name": "x"})"));
    EXPECT_EQ(d->ID, QVariant(12));   // a number passes the string test and stays a number
    EXPECT_EQ(d->name, QVariant("内科"));
    // With null under one key and nothing under the other, the field stays an invalid QVariant,
    // not an empty text.
    d = net::makeModel<Department>(jsonDict(R"({"deptName": null})"));
    EXPECT_FALSE(d->ID.isValid());
    EXPECT_FALSE(d->name.isValid());
}

TEST(Contact, KeysUnderTheNullTest) {
    auto c = net::makeModel<Contact>(jsonDict(R"({"id": 9007199254740993, "name": "张三", "age": "35", "cardNo": "",
        "mobile": "13800138000", "sex": "2", "relation": 1, "verified": "2", "isDefault": "true",
        "healthCard": null, "birthday": "1990-01-01"})"));
    // This is 2^53 + 1, the first whole number a double cannot hold. Had the id passed through a
    // double it would end in 992.
    EXPECT_EQ(c->ID, QVariant(qint64(9007199254740993LL)));
    EXPECT_EQ(c->name, QVariant("张三"));
    // Typed fields accept numbers written as text, so "35" becomes 35, while the QVariant fields
    // keep what the reply held.
    EXPECT_EQ(c->age, 35);
    EXPECT_EQ(c->cardNO, QVariant(QString("")));   // an empty text passes the null test
    EXPECT_EQ(c->sex, 2);
    EXPECT_EQ(c->relation, 1);
    EXPECT_EQ(c->verified, 2);
    EXPECT_TRUE(c->isDefault);
    EXPECT_FALSE(c->healthCard.isValid());
    EXPECT_EQ(c->birthday, QVariant("1990-01-01"));
    c = net::makeModel<Contact>(jsonDict(R"({"cardNo": null, "sex": "x", "isDefault": 0})"));
    EXPECT_FALSE(c->cardNO.isValid());
    // Text that is not a number reads as 0, the same value a real zero would give.
    EXPECT_EQ(c->sex, 0);
    EXPECT_FALSE(c->isDefault);
}

TEST(RequireConfig, EntriesAndOptionsFromTheReply) {
    auto config = net::makeModel<RequireConfig>(jsonDict(R"({"visitTypeId": 5, "visitTypeName": "复诊", "selected": "1",
        "requireEntrys": [{"name": "a", "memo": "甲", "type": 1, "require": "YES", "validator": "\\d+"},
                          "junk", 4,
                          {"name": "b", "type": 2, "nameValues": [{"name": "是", "value": "1", "ref": "a", "refValue": "9"}, null]}]})"));
    EXPECT_EQ(config->visitTypeId, QVariant(5));
    EXPECT_TRUE(config->selected);
    ASSERT_TRUE(config->requireEntrys.has_value());
    // The array has four items; the text and the number are not objects and are skipped, which
    // leaves a and b in their order.
    ASSERT_EQ(config->requireEntrys->size(), 2);
    const RequiredEntryPtr a = config->requireEntrys->at(0);
    EXPECT_EQ(a->type, 1);
    EXPECT_TRUE(a->require);
    EXPECT_EQ(a->validator, QVariant("\\d+"));
    // No nameValues key leaves the optional without a value, which differs from a list that is
    // present and empty.
    EXPECT_FALSE(a->nameValues.has_value());
    const RequiredEntryPtr b = config->requireEntrys->at(1);
    ASSERT_TRUE(b->nameValues.has_value());
    // The null after the first option is dropped, as the junk among the entries was.
    ASSERT_EQ(b->nameValues->size(), 1);
    const CtrlNameValuePtr yes = b->nameValues->at(0);
    EXPECT_EQ(yes->refEnrtyName, QVariant("a"));
    EXPECT_EQ(yes->refValue, QVariant("9"));
    // Parsing stores only the name of the entry an option refers to; the pointer to that entry is
    // still null afterwards.
    EXPECT_FALSE(yes->refEntry);
    EXPECT_FALSE(yes->selected);

    EXPECT_FALSE(net::makeModel<RequireConfig>(jsonDict(R"({"visitTypeId": 1})"))->requireEntrys.has_value());
    // An object where an array is expected counts as no list at all, while the empty array below
    // gives a list with nothing in it.
    EXPECT_FALSE(net::makeModel<RequireConfig>(jsonDict(R"({"requireEntrys": {"a": 1}})"))->requireEntrys.has_value());
    auto empty = net::makeModel<RequireConfig>(jsonDict(R"({"requireEntrys": []})"));
    ASSERT_TRUE(empty->requireEntrys.has_value());
    EXPECT_TRUE(empty->requireEntrys->isEmpty());
}

TEST(OrderInfo, ClearKeepsDepartmentKindAndDoctor) {
    OrderInfo info;
    info.hosDeptId = "D1";
    info.bImmediately = true;
    info.selectedDoctor = std::make_shared<doctors::Doctor>();
    info.selectedSchedule = std::make_shared<doctors::Schedule>();
    info.orderCheckMobile = "13800138000";
    info.orderCheckCode = "123456";
    info.selectedContact = std::make_shared<Contact>();
    info.treatInfo = std::make_shared<booking::TreatInfo>();
    info.clinicTypeId = "1";
    info.clinicType = "专家";
    // Every field set above is checked on one side or the other: the department, the immediate
    // flag and the doctor survive, the rest go back to null or invalid.
    info.clear();
    EXPECT_EQ(info.hosDeptId, QVariant("D1"));
    EXPECT_TRUE(info.bImmediately);
    EXPECT_TRUE(info.selectedDoctor);
    EXPECT_FALSE(info.selectedSchedule || info.selectedContact || info.treatInfo);
    EXPECT_FALSE(info.orderCheckMobile.isValid() || info.orderCheckCode.isValid() || info.clinicTypeId.isValid()
                 || info.clinicType.isValid());
}

// A field keeps what it held when the reply has no value for its key (absent
// or null); any other value, an empty text too, is read for the field's type.
TEST(ModelFields, CopyPresentKeepsFieldsForAbsentAndNullAndReadsTheRest) {
    // The optional is dereferenced without a test, so this literal must stay valid JSON.
    const QVariantMap reply = kit::json::parse(R"({"text": "", "num": "42", "flag": "yes", "big": 9007199254740993,
                                                   "null": null, "obj": {"a": 1}})")
                                  ->toMap();
    struct Case {
        const char* key;
        bool copied;
        QVariant asVariant;
        QString asText;
        int asInt;
        bool asBool;
    };
    // The columns after the flag give the expected field for each type. The text "yes" shows why
    // they differ: it is no number, so the int becomes 0, yet it reads as true.
    const QList<Case> cases = {
        {"missing", false, QStringLiteral("old"), QStringLiteral("old"), -1, false},
        {"null", false, QStringLiteral("old"), QStringLiteral("old"), -1, false},
        {"text", true, QStringLiteral(""), QStringLiteral(""), 0, false},
        {"num", true, QStringLiteral("42"), QStringLiteral("42"), 42, true},
        {"flag", true, QStringLiteral("yes"), QStringLiteral("yes"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QVariant v = QStringLiteral("old");
        QString t = QStringLiteral("old");
        // Starting at -1 tells an untouched field from one that was read as 0, as the empty text
        // is.
        int i = -1;
        bool b = false;
        // The type of the last argument selects the conversion, so one reply value is read four
        // ways; the result says whether the key had a value to copy.
        EXPECT_EQ(net::copyPresent(reply, c.key, v), c.copied);
        net::copyPresent(reply, c.key, t);
        net::copyPresent(reply, c.key, i);
        net::copyPresent(reply, c.key, b);
        EXPECT_EQ(v, c.asVariant);
        EXPECT_EQ(t, c.asText);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(b, c.asBool);
    }
    qint64 big = 0;
    ASSERT_TRUE(net::copyPresent(reply, "big", big));
    EXPECT_EQ(big, Q_INT64_C(9007199254740993));
    QVariant obj;
    ASSERT_TRUE(net::copyPresent(reply, "obj", obj));
    // A nested object arrives in a QVariant field still as a map, not turned into text.
    EXPECT_TRUE(kit::isMap(obj));
}
