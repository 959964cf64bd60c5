#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <cmath>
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

TEST(Json, LoneSurrogatesAreEscapedAndReadBack) {
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    struct Case { QString text; QByteArray json; };
    const Case cases[] = {
        {QString("a") + high + "b", R"("a\ud83db")"},
        {QString("a") + low + "b", R"("a\ude00b")"},
        {QString(low) + high, R"("\ude00\ud83d")"},            // a pair the wrong way round
        {QString("x") + high, R"("x\ud83d")"},                  // cut at the end
        {QString(high) + high + low, "\"\\ud83d\xF0\x9F\x98\x80\""},   // a lone one, then a pair
        {QString("\xE5\xBC\xA0") + high, "\"\xE5\xBC\xA0\\ud83d\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::serialize(c.text), c.json) << c.json.toStdString();
        auto back = json::parse(c.json);
        ASSERT_TRUE(back) << c.json.toStdString();
        EXPECT_EQ(back->toString(), c.text) << c.json.toStdString();
        // In keys too.
        EXPECT_EQ(json::parse(json::serialize(QVariantMap{{c.text, 1}}))->toMap(), (QVariantMap{{c.text, 1}}));
    }
}

namespace {

// Nests `depth` one-element lists (or one-key maps) around an empty list.
QVariant nested(int depth, bool maps) {
    QVariant v = QVariantList{};
    for (int i = 0; i < depth; ++i)
        v = maps ? QVariant(QVariantMap{{"k", v}}) : QVariant(QVariantList{v});
    return v;
}

// Takes a nested value apart one level at a time: letting it go at once
// would recurse through every level.
void release(QVariant& v) {
    while (isList(v) || isMap(v)) {
        const QVariant inner = isList(v) ? (v.toList().isEmpty() ? QVariant() : v.toList().first())
                                         : v.toMap().value("k");
        v = inner;
    }
}

} // namespace

TEST(Json, WritingHasTheReadersDepthLimit) {
    for (bool maps : {false, true}) {
        // As deep as the reader takes: written, and read back.
        QVariant deepest = nested(512, maps);
        const QByteArray text = json::serialize(deepest);
        ASSERT_FALSE(text.isEmpty());
        auto back = json::parse(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(json::serialize(*back), text);
        release(*back);
        release(deepest);
        // One level more cannot be read back, so it is not written either.
        QVariant tooDeep = nested(513, maps);
        EXPECT_TRUE(json::serialize(tooDeep).isNull());
        release(tooDeep);
        // Far deeper than any stack: refused, not a crash.
        QVariant abyss = nested(300000, maps);
        EXPECT_TRUE(json::serialize(QVariantList{1, abyss}).isNull());
        release(abyss);
    }
}

// Texts are read in runs between escapes: what sits on either side of an
// escape, at the ends, and what may not be in a text at all.
TEST(Json, TextsAroundEscapesAndTheirEnds) {
    struct Case { QByteArray json; QString text; };
    const Case read[] = {
        {R"("")", QString()},
        {R"("plain")", "plain"},
        {R"("\n")", "\n"},
        {R"("a\tb\\c\/d\"e")", "a\tb\\c/d\"e"},
        {R"("\"lead and trail\"")", "\"lead and trail\""},
        {"\"\xE5\xBC\xA0\\n\xE4\xB8\x89\"", QString::fromUtf8("张\n三")},
        {"\"\xE5\xBC\xA0\\u0041\xE4\xB8\x89\\r\"", QString::fromUtf8("张A三\r")},
        {R"("\b\f\u00e9x")", QString::fromUtf8("\b\fé" "x")},
    };
    for (const Case& c : read) {
        auto v = json::parse(c.json);
        ASSERT_TRUE(v) << c.json.constData();
        EXPECT_EQ(v->toString(), c.text) << c.json.constData();
        EXPECT_EQ(v->toString().isNull(), c.text.isNull()) << c.json.constData();
    }
    for (const char* bad : {"\"abc", "\"a\\n", "\"a\\", "\"a\\nb\x01\"", "\"a\x1f\"", "\"\\u12\"", "\"a\\nb\\q\""})
        EXPECT_FALSE(json::parse(bad)) << bad;
}

TEST(Json, ObjectsTakeKeysInAnyOrderAndARepeatedKeyKeepsItsLastValue) {
    struct Case {
        const char* text;
        QVariantMap want;
    };
    const QList<Case> cases = {
        {R"({"a":1,"b":2,"c":3})", {{"a", 1}, {"b", 2}, {"c", 3}}},
        {R"({"c":1,"b":2,"a":3})", {{"a", 3}, {"b", 2}, {"c", 1}}},
        {R"({"b":1,"a":2,"c":3,"ab":4})", {{"a", 2}, {"ab", 4}, {"b", 1}, {"c", 3}}},
        {R"({"a":1,"b":2,"a":3})", {{"a", 3}, {"b", 2}}},
        {R"({"b":1,"b":"two"})", {{"b", "two"}}},
        {R"({"":1,"a":{"x":1,"x":2}})", {{"", 1}, {"a", QVariantMap{{"x", 2}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = json::parse(c.text);
        ASSERT_TRUE(v);
        const QVariantMap got = v->toMap();
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(got.keys(), c.want.keys());
    }
}

TEST(Json, MemberNamesReadAgainAreTheSameWhateverCameBetween) {
    // More names than the reader remembers, so names share its slots and
    // push each other out; escaped, long and non-ASCII names go the long way.
    QStringList names;
    for (int i = 0; i < 300; ++i) names << QStringLiteral("k%1").arg(i);
    names << QStringLiteral("a\"b") << QStringLiteral("x/y\\z") << QString(40, u'n') << QString(24, u'm')
          << QString::fromUtf8("就诊") << QStringLiteral("K0");
    for (int round = 0; round < 3; ++round) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Each object holds its own name and the one before it.
            const QVariantMap want{{names[i], qint64(i)}, {names[(i + names.size() - 1) % names.size()], round}};
            const QByteArray text = json::serialize(want);
            auto v = json::parse(text);
            ASSERT_TRUE(v) << text.constData();
            ASSERT_EQ(v->toMap(), want) << text.constData();
        }
    }
}

TEST(Json, TextsEndAndBreakAtEveryPositionInLongRuns) {
    // The byte that ends or interrupts a run of plain text, at each place
    // within and around the blocks the reader takes at once, after ASCII or
    // multi-byte text; a control character there makes the text invalid.
    struct Stop {
        QByteArray bytes;       // written at the place
        QString read;           // what it reads as
        bool valid;
    };
    const QList<Stop> stops = {
        {"\\\"", "\"", true},
        {"\\\\", "\\", true},
        {"\\n", "\n", true},
        {"\\u00e9", QString::fromUtf8("é"), true},
        {"\x1f", {}, false},
        {QByteArray(1, '\0'), {}, false},
        {"\x7f", "\x7f", true},
        {" ", " ", true},
    };
    const QList<QByteArray> fills = {"a", "\xE8\xAF\x8A"};   // 'a', '诊'
    for (const QByteArray& fill : fills) {
        for (int before = 0; before < 20; ++before) {
            for (const Stop& stop : stops) {
                QByteArray lead, trail;
                for (int i = 0; i < before; ++i) lead += fill;
                for (int i = 0; i < 9; ++i) trail += fill;
                const QByteArray text = "\"" + lead + stop.bytes + trail + "\"";
                SCOPED_TRACE(text.toHex().constData());
                auto v = json::parse(text);
                ASSERT_EQ(bool(v), stop.valid);
                if (v) { EXPECT_EQ(v->toString(), QString::fromUtf8(lead) + stop.read + QString::fromUtf8(trail)); }
                // The same text ending right at the stop.
                auto cut = json::parse("\"" + lead + "\"");
                ASSERT_TRUE(cut);
                EXPECT_EQ(cut->toString(), QString::fromUtf8(lead));
            }
        }
    }
}

TEST(Json, AByteOrderMarkIsSkippedOnlyWhereTheDocumentStarts) {
    const QString bom(QChar(0xFEFF));
    const struct {
        const char* name;
        QByteArray text;
        QVariant read;
    } cases[] = {
        {"opening the document", "\xEF\xBB\xBF{\"a\":\"1002\"}", QVariantMap{{"a", "1002"}}},
        {"opening a text", "\"\xEF\xBB\xBF" "1002\"", bom + "1002"},
        {"opening a text, escaped", R"("\ufeff1002")", bom + "1002"},
        {"two opening a text", "\"\xEF\xBB\xBF\xEF\xBB\xBF" "1\"", bom + bom + "1"},
        {"after an escape", "\"\\n\xEF\xBB\xBF" "1\"", "\n" + bom + "1"},
        {"after a \\u escape", "\"\\u0041\xEF\xBB\xBF" "1\"", "A" + bom + "1"},
        {"opening a member name", "{\"\xEF\xBB\xBFid\":1}", QVariantMap{{bom + "id", 1}}},
        {"opening a long member name", "{\"\xEF\xBB\xBF" "a-member-name-longer-than-the-table\":1}",
         QVariantMap{{bom + "a-member-name-longer-than-the-table", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = json::parse(c.text);
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, c.read);
        // And back: the writer keeps the character.
        const auto back = json::parse(json::serialize(*v));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.read);
    }
    EXPECT_FALSE(json::parse("{}\xEF\xBB\xBF")) << "not at the end";
    EXPECT_FALSE(json::parse(" \xEF\xBB\xBF{}")) << "not after blanks";
    EXPECT_FALSE(json::parse("\xEF\xBB\xBF\xEF\xBB\xBF{}")) << "once";
}

TEST(Json, NegativeZeroKeepsItsSign) {
    const QByteArray text = json::serialize(QVariantList{-0.0, 0.0, QVariantMap{{"z", -0.0}}});
    const auto v = json::parse(text);
    ASSERT_TRUE(v) << text.constData();
    const QVariantList l = v->toList();
    EXPECT_TRUE(std::signbit(l[0].toDouble())) << text.constData();
    EXPECT_FALSE(std::signbit(l[1].toDouble()));
    EXPECT_TRUE(std::signbit(l[2].toMap().value("z").toDouble()));
    EXPECT_TRUE(std::signbit(json::parse("-0")->toDouble()));
    EXPECT_EQ(json::parse("-0")->typeId(), QMetaType::Double);
    EXPECT_EQ(json::parse("0")->typeId(), QMetaType::LongLong);
}
