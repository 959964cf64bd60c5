/*
 * Sends small models through archive bytes and back, then hands the reader input it has to refuse.
 * The two Coding types are mirror images of themselves on disk: encode writes named keys, and the
 * constructor taking a KeyedUnarchiver reads those keys. The fixture registers both under the
 * names their className methods return, which must happen before anything is decoded. One shared
 * sample nests a card both as a member and inside a variant map, and the corruption test damages
 * copies of those same bytes.
 */
#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"

#include <QRandomGenerator>
#include <QSize>
#include <gtest/gtest.h>

using namespace kit;

namespace {

class Card : public Coding {
public:
    Card() = default;
    explicit Card(const KeyedUnarchiver& in)
        : number(in.decodeString("number")), primary(in.decodeBool("primary")) {}
    QString className() const override { return "TestCard"; }
    void encode(KeyedArchiver& out) const override {
        out.encodeString("number", number);
        out.encodeBool("primary", primary);
    }
    QString number;
    bool primary = false;
};

class Account : public Coding {
public:
    Account() = default;
    // Members are initialised in declaration order, each from its own key. The fallback of -1 for
    // userType differs from the member's initial 0, so a lost key can be told from a stored zero.
    explicit Account(const KeyedUnarchiver& in)
        : token(in.decodeString("authentication")),
          type(in.decodeInt("userType", -1)),
          score(in.decodeDouble("score")),
          avatar(in.decodeData("avatar")),
          extra(in.decodeValue("extra")),
          card(in.decodeObject<Card>("card")),
          verified(in.decodeBool("verified", true)) {}
    QString className() const override { return "TestAccount"; }
    void encode(KeyedArchiver& out) const override {
        out.encodeString("authentication", token);
        out.encodeInt("userType", type);
        out.encodeDouble("score", score);
        out.encodeData("avatar", avatar);
        out.encodeValue("extra", extra);
        out.encodeObject("card", card);
    }
    QString token;
    qint64 type = 0;
    double score = 0;
    QByteArray avatar;
    QVariant extra;
    std::shared_ptr<Card> card;
    bool verified = true;   // never archived: reads its default
};

class KeyedArchive : public ::testing::Test {
protected:
    // GoogleTest calls this before each test of the fixture. The names must equal what className
    // returns, or the archives would name classes the reader can't find, as the renamed archive
    // below shows.
    void SetUp() override {
        KeyedUnarchiver::registerClass<Card>("TestCard");
        KeyedUnarchiver::registerClass<Account>("TestAccount");
    }

    static QByteArray sample() {
        auto a = std::make_shared<Account>();
        a->token = "tok-令牌";
        // 2^40 is 1099511627776, too wide for 32 bits, so a narrowing step in the archive would
        // change it.
        a->type = qint64(1) << 40;
        a->score = 2.5;
        // The length is given because the first byte is NUL; read as a C string the literal would
        // be empty.
        a->avatar = QByteArray("\x00\xff\x10", 3);
        auto inner = std::make_shared<Card>();
        inner->number = "inner";
        a->extra = QVariantMap{{"list", QVariantList{1, "two", true, kit::null()}},
                               {"cardInList", kit::wrap(inner)}};
        a->card = std::make_shared<Card>();
        a->card->number = "6222";
        a->card->primary = true;
        return archivedData(a);
    }
};

} // namespace

TEST_F(KeyedArchive, RoundTripOfANestedModel) {
    const QByteArray bytes = sample();
    ASSERT_FALSE(bytes.isEmpty());
    auto a = KeyedUnarchiver::unarchiveObject<Account>(bytes);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->token, "tok-令牌");
    EXPECT_EQ(a->type, qint64(1) << 40);
    EXPECT_EQ(a->score, 2.5);
    EXPECT_EQ(a->avatar, QByteArray("\x00\xff\x10", 3));
    EXPECT_TRUE(a->verified);
    ASSERT_TRUE(a->card);
    EXPECT_EQ(a->card->number, "6222");
    EXPECT_TRUE(a->card->primary);

    const QVariantMap extra = a->extra.toMap();
    const QVariantList list = extra.value("list").toList();
    ASSERT_EQ(list.size(), 4);
    // The 1 was put in as an int and comes back 64 bits wide, so callers can't rely on the
    // original integer type.
    EXPECT_EQ(list[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toString(), "two");
    EXPECT_EQ(list[2].typeId(), QMetaType::LongLong);   // booleans are archived as numbers
    EXPECT_EQ(list[2].toLongLong(), 1);
    EXPECT_TRUE(isNull(list[3]));
    auto inner = unwrap<Card>(extra.value("cardInList"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->number, "inner");
}

TEST_F(KeyedArchive, AbsentKeysReadTheirDefaults) {
    auto a = KeyedUnarchiver::unarchiveObject<Account>(archivedData(std::make_shared<Account>()));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->token.isNull());
    // The archive holds userType as 0, so the fallback of -1 isn't used here.
    EXPECT_EQ(a->type, 0);
    EXPECT_FALSE(a->card);
    EXPECT_FALSE(a->extra.isValid());
}

TEST_F(KeyedArchive, ListOfModelsAsRoot) {
    auto c1 = std::make_shared<Card>();
    c1->number = "1";
    auto c2 = std::make_shared<Card>();
    c2->number = "2";
    auto v = KeyedUnarchiver::unarchiveValue(KeyedArchiver::archivedData(QVariantList{wrap(c1), wrap(c2)}));
    ASSERT_TRUE(v);
    const QVariantList list = v->toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(unwrap<Card>(list[1])->number, "2");
}

TEST_F(KeyedArchive, UnarchivableValuesMakeNoArchive) {
    auto a = std::make_shared<Account>();
    // QSize makes a valid QVariant but is no kind the archive can hold; one such value makes the
    // whole result null instead of an archive with a gap.
    a->extra = QVariant::fromValue(QSize(1, 2));
    EXPECT_TRUE(archivedData(a).isNull());
    EXPECT_TRUE(archivedData(nullptr).isNull());
}

TEST_F(KeyedArchive, GarbageReadsAsNothing) {
    const QByteArray good = sample();
    // Foreign bytes, an unknown class and every truncation.
    EXPECT_FALSE(unarchiveObject(QByteArray()));
    EXPECT_FALSE(unarchiveObject("bplist00\x00\x01"));
    EXPECT_FALSE(unarchiveObject(good + "x"));
    auto unknown = std::make_shared<Account>();
    // Both names have eleven letters, so the archive keeps its size and layout and just the class
    // name is unknown.
    QByteArray renamed = archivedData(unknown).replace("TestAccount", "TestAccouNt");
    EXPECT_FALSE(unarchiveObject(renamed));
    for (qsizetype n = 0; n < good.size(); ++n) EXPECT_FALSE(unarchiveObject(good.left(n))) << n;

    // Random corruption never crashes; whatever reads back is a model.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = good;
        // One to four bytes are overwritten. A pick may repeat a position or write the value
        // already there, so some rounds can still decode; the fixed seed gives the same rounds in
        // each run.
        const int flips = 1 + int(rng.bounded(4));
        for (int f = 0; f < flips; ++f) bytes[qsizetype(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
        auto obj = unarchiveObject(bytes);
        if (obj) {
            EXPECT_TRUE(std::dynamic_pointer_cast<Account>(obj) || std::dynamic_pointer_cast<Card>(obj));
        }
    }
    // Nesting far past the limit is refused, not recursed into.
    QByteArray deep("KARC\x01", 5);
    for (int i = 0; i < 100000; ++i) deep += QByteArray("A\x00\x00\x00\x01", 5);
    deep += 'N';
    EXPECT_FALSE(KeyedUnarchiver::unarchiveValue(deep));
}
