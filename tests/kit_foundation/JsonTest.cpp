#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(Json, KindsStayApart) {
    auto v = json::parse(R"({"n":1,"t":"1","b":true,"z":null,"d":2.5,"l":[],"o":{}})");
    ASSERT_TRUE(v);
    QVariantMap m = v->toMap();
    EXPECT_TRUE(isNumber(m["n"]));
    EXPECT_TRUE(isText(m["t"]));
    EXPECT_TRUE(isBool(m["b"]));
    EXPECT_TRUE(isNull(m["z"]));
    EXPECT_FALSE(isAbsent(m["z"]));
    EXPECT_TRUE(isAbsent(m.value("missing")));
    EXPECT_EQ(m["d"].typeId(), QMetaType::Double);
    EXPECT_TRUE(isList(m["l"]));
    EXPECT_TRUE(isMap(m["o"]));
}

TEST(Json, IntegersExactTo64Bits) {
    auto v = json::parse("[9007199254740993,-9223372036854775808,18446744073709551615,1e2]");
    ASSERT_TRUE(v);
    QVariantList l = v->toList();
    EXPECT_EQ(l[0].toLongLong(), 9007199254740993LL);
    EXPECT_EQ(l[1].toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(l[2].toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(l[3].typeId(), QMetaType::Double);
    EXPECT_EQ(json::serialize(*v), QByteArray("[9007199254740993,-9223372036854775808,18446744073709551615,100]"));
}

TEST(Json, BareTopLevelValuesAndErrors) {
    EXPECT_EQ(json::parse("\"x\"")->toString(), QString("x"));
    EXPECT_EQ(json::parse(" 42 ")->toInt(), 42);
    EXPECT_TRUE(isNull(*json::parse("null")));
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "01", "1 2", "\"\\x\"", "{\"a\":1}x"})
        EXPECT_FALSE(json::parse(bad)) << bad;
}

TEST(Json, TextRoundTripWithEscapesAndChinese) {
    QVariantMap m{{"name", QString::fromUtf8("张三 \"引号\"\n/\\")}, {"emoji", QString::fromUtf8("😀")}};
    QByteArray text = json::serialize(m);
    EXPECT_EQ(text, QByteArray(R"({"emoji":"😀","name":"张三 \"引号\"\n/\\"})"));
    EXPECT_EQ(json::parse(text)->toMap(), m);
    EXPECT_EQ(json::parse(R"("\ud83d\ude00")")->toString(), QString::fromUtf8("😀"));
    EXPECT_EQ(json::serialize(QVariantMap{}), QByteArray("{}"));
}
