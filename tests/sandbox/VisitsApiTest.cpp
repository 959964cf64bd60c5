// The back-end's rules for the records of a visit, driven in-process: the
// queue moves with the sandbox clock, and tickets, surgeries and
// prescriptions are the holding account's alone.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// Each test gets its own sandbox, so a moved clock or a deleted surgery does not reach the next
// test.
class VisitsApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
    }
    // A signed request of account `accountId` (1: patients 1001-1006; 3: 3001-3003).
    QVariantMap call(const QString& path, const QVariantMap& params, qint64 accountId = 1) {
        // An account's token is issued at its first request and used again after that. It ages
        // with the sandbox clock, so a test that moves the clock far must clear `tokens` to have a
        // new one issued.
        if (!tokens.contains(accountId)) tokens.insert(accountId, box->sessions().issueToken(accountId).toUtf8());
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        const auto v = kit::json::parse(box->handleHttps(testsupport::signedPost(path, body, tokens.value(accountId))).body);
        return v ? v->toMap() : QVariantMap();
    }
    static bool ok(const QVariantMap& reply) {
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0") &&
               reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    // A refused reply without items gives an empty list, so a size check has to come before
    // first() is called on it.
    static QVariantList items(const QVariantMap& reply) { return reply.value(QStringLiteral("items")).toList(); }

    std::unique_ptr<Sandbox> box;
    QMap<qint64, QByteArray> tokens;
};

} // namespace

TEST_F(VisitsApi, TheQueueCallsTheNextNumbersAsTheClockMovesAndStopsAtTheOwnNumber) {
    // Asks three times for the same ticket, moving the clock in between, and then tries which
    // patients and cards an account may ask about.
    const QVariantMap body{{QStringLiteral("patientId"), QStringLiteral("1001")}, {QStringLiteral("cardNo"), QStringLiteral("H0001")}};
    QVariantMap reply = call(QStringLiteral("/wait/list.json"), body);
    ASSERT_TRUE(ok(reply));
    ASSERT_EQ(items(reply).size(), 2);
    QVariantMap ticket = items(reply).first().toMap();
    EXPECT_EQ(ticket.value(QStringLiteral("name")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(ticket.value(QStringLiteral("currentSeq")).toInt(), 14);
    EXPECT_EQ(ticket.value(QStringLiteral("mySeq")).toInt(), 18);
    // Those waiting are the numbers strictly between the one called and the own one: 18 - 14 - 1 =
    // 3.
    EXPECT_EQ(ticket.value(QStringLiteral("waitingNum")).toInt(), 3);

    // The clock is moved in seconds. Twelve minutes call two more numbers, 14 to 16, which leaves
    // 18 - 16 - 1 = 1 waiting.
    box->clock().advance(12 * 60);
    reply = call(QStringLiteral("/wait/list.json"), body);
    ASSERT_EQ(items(reply).size(), 2);
    ticket = items(reply).first().toMap();
    EXPECT_EQ(ticket.value(QStringLiteral("currentSeq")).toInt(), 16);
    EXPECT_EQ(ticket.value(QStringLiteral("waitingNum")).toInt(), 1);
    box->clock().advance(3 * 3600);
    tokens.clear();   // a token left unused for hours has expired: signed in again
    reply = call(QStringLiteral("/wait/list.json"), body);
    ASSERT_EQ(items(reply).size(), 2);
    ticket = items(reply).first().toMap();
    // At two numbers in twelve minutes, three hours would call about thirty more. The queue stops
    // at the own number 18, and the waiting count stays at 0 where the subtraction would give -1.
    EXPECT_EQ(ticket.value(QStringLiteral("currentSeq")).toInt(), 18);
    EXPECT_EQ(ticket.value(QStringLiteral("waitingNum")).toInt(), 0);
    EXPECT_EQ(ticket.value(QStringLiteral("state")).toString(), QStringLiteral("就诊中"));

    // By card alone (the card-number pages), and only the account's own.
    EXPECT_EQ(items(call(QStringLiteral("/wait/list.json"), {{QStringLiteral("cardNo"), QStringLiteral("H0002")}})).size(), 1);
    // A card of another account is refused outright, not answered with an empty list. The next
    // request is the mirror case: account 3 asks for account 1's patient.
    EXPECT_FALSE(ok(call(QStringLiteral("/wait/list.json"), {{QStringLiteral("cardNo"), QStringLiteral("H3002")}})));
    EXPECT_FALSE(ok(call(QStringLiteral("/wait/list.json"), body, 3)));
    // Patient 1001 and card H0002 are each accepted from this account in other requests, so the
    // refusal comes from the two not belonging together.
    EXPECT_FALSE(ok(call(QStringLiteral("/wait/list.json"),
                         {{QStringLiteral("patientId"), QStringLiteral("1001")}, {QStringLiteral("cardNo"), QStringLiteral("H0002")}})));
    // With neither a patient nor a card the request is refused; it does not fall back to all of
    // the account's tickets.
    EXPECT_FALSE(ok(call(QStringLiteral("/wait/list.json"), {})));
}

TEST_F(VisitsApi, SurgeriesAreDeletedOnceAndOnlyByTheirHolder) {
    const QVariantMap body{{QStringLiteral("patientId"), QStringLiteral("1001")}, {QStringLiteral("cardNo"), QStringLiteral("H0001")}};
    const QVariantMap list = call(QStringLiteral("/surgery/list.json"), body);
    ASSERT_TRUE(ok(list));
    ASSERT_EQ(items(list).size(), 3);
    const qint64 first = items(list).first().toMap().value(QStringLiteral("surgeryId")).toLongLong();
    // The other account tries first, while the surgery still exists, so its refusal is about who
    // holds it. After the holder's deletion the same request could fail merely because the record
    // is gone.
    EXPECT_FALSE(ok(call(QStringLiteral("/surgery/delete.json"), {{QStringLiteral("surgeryId"), first}}, 3)));
    EXPECT_TRUE(ok(call(QStringLiteral("/surgery/delete.json"), {{QStringLiteral("surgeryId"), first}})));
    // Deleting again is an error, not a silent success.
    EXPECT_FALSE(ok(call(QStringLiteral("/surgery/delete.json"), {{QStringLiteral("surgeryId"), first}})));
    // One fewer than the 3 at the start: neither the other account's attempt nor the repeated
    // deletion removed a further record.
    EXPECT_EQ(items(call(QStringLiteral("/surgery/list.json"), body)).size(), 2);
    EXPECT_FALSE(ok(call(QStringLiteral("/surgery/list.json"), body, 3)));
}

TEST_F(VisitsApi, PrescriptionsAndTheirDrugsAreTheHoldersAlone) {
    const QVariantMap list = call(QStringLiteral("/recipe/getbydossierid.json"), {{QStringLiteral("patientId"), QStringLiteral("1001")}});
    ASSERT_TRUE(ok(list));
    ASSERT_EQ(items(list).size(), 3);
    const QVariantMap newest = items(list).first().toMap();
    // The list comes newest first, and its first id is the one the detail requests below ask for.
    EXPECT_EQ(newest.value(QStringLiteral("recipeId")).toString(), QStringLiteral("RX20261201"));
    const QVariantMap drugs = call(QStringLiteral("/manager/recipe/detail.json"), {{QStringLiteral("recipeId"), QStringLiteral("RX20261201")}});
    ASSERT_TRUE(ok(drugs));
    ASSERT_EQ(items(drugs).size(), 3);
    EXPECT_EQ(items(drugs).first().toMap().value(QStringLiteral("drugUnit")).toString(), QStringLiteral("盒"));
    // The same id has just been answered for account 1, so the prescription exists, and the
    // refusal depends on the account asking.
    EXPECT_FALSE(ok(call(QStringLiteral("/manager/recipe/detail.json"), {{QStringLiteral("recipeId"), QStringLiteral("RX20261201")}}, 3)));
    // The list is guarded as well as the detail, so another account cannot learn the ids from it.
    EXPECT_FALSE(ok(call(QStringLiteral("/recipe/getbydossierid.json"), {{QStringLiteral("patientId"), QStringLiteral("1001")}}, 3)));
}
