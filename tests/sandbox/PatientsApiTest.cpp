// The back-end's patient and card rules, driven in-process.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Json.h"

#include <QDate>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// Checks the patient and card rules by sending signed requests to an in-process sandbox and
// comparing mostly the message of the reply, since a bare failure could come from the wrong rule.
// call() signs for account 3 unless given another, and person() supplies complete patient data so
// that a case varies only what it tests. Each test starts its own sandbox, but the steps inside a
// test build on one another: patients, cards and defaults set by one step are what the next relies
// on, so moving a step can change later results.
class PatientsApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // Stops the test before call() would dereference a null box.
        ASSERT_TRUE(box) << error.toStdString();
    }

    // A signed request of account `accountId` (3: 李四 with patients 3001-3003).
    QVariantMap call(const QString& path, const QVariantMap& params, qint64 accountId = 3) {
        // The token is issued on the first request of an account and kept, so later calls of that
        // account go out under the same one.
        if (!tokens.contains(accountId)) tokens.insert(accountId, box->sessions().issueToken(accountId).toUtf8());
        const QByteArray token = tokens.value(accountId);
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        const HttpRequest r = testsupport::signedPost(path, body, token);
        const auto v = kit::json::parse(box->handleHttps(r).body);
        return v ? v->toMap() : QVariantMap();
    }
    // An empty map from an unreadable reply has neither field and so counts as failed.
    static bool ok(const QVariantMap& reply) {
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0") &&
               reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    // A patient as the add page sends one: the birthday read from the card.
    static QVariantMap person(const QString& card, const QString& name = QStringLiteral("陈红")) {
        // An 18-digit card holds the full birth date from position 6, a 15-digit one only a
        // two-digit year. "110105800312001" yields "800312", completed to "19800312", the same
        // text the long form "110105198003120016" holds directly.
        const QString digits = card.size() == 15 ? QStringLiteral("19") + card.mid(6, 6) : card.mid(6, 8);
        // A day that does not exist, such as "19990229", gives an invalid date. The birthday field
        // then falls back to a real day, so that the card number is the only thing wrong with the
        // request.
        const QDate born = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
        return {{QStringLiteral("cardNo"), card},          {QStringLiteral("name"), name},
                {QStringLiteral("mobile"), QStringLiteral("13712345678")}, {QStringLiteral("sex"), 2},
                {QStringLiteral("relation"), QStringLiteral("2")}, {QStringLiteral("isDefault"), 0},
                {QStringLiteral("birthday"), born.isValid() ? born.toString(Qt::ISODate) : QStringLiteral("1980-03-12")}};
    }

    std::unique_ptr<Sandbox> box;
    // Tokens already issued, by account id; filled by call().
    QMap<qint64, QByteArray> tokens;
};

} // namespace

// The cases run in order against one account. A card must be accepted before it can be refused as
// already added, and each accepted case counts towards the limit tested at the end.
TEST_F(PatientsApi, AddingChecksTheIdCardAndTheName) {
    struct Case {
        const char* what;
        QVariantMap params;
        const char* message;   // null: accepted
    };
    // The last digit is a checksum: the first 17 digits of 110105198003120016 have the weighted
    // sum 149, and 149 mod 11 = 6 calls for a 6, so the same number ending in 1 is wrong. The
    // cards of 1999 and 2090 have correct check digits (222 mod 11 = 2 gives X, 119 mod 11 = 9
    // gives 3), which leaves only their dates to refuse. A 15-digit card has no check digit at
    // all.
    const Case cases[] = {
        {"wrong check digit", person(QStringLiteral("110105198003120011")), "身份证号码不正确"},
        {"29 February 1999", person(QStringLiteral("11010119990229123X")), "身份证号码不正确"},
        {"born in 2090", person(QStringLiteral("110101209001011233")), "身份证号码不正确"},
        {"15 digits, 30 February", person(QStringLiteral("110105800230001")), "身份证号码不正确"},
        {"Latin name", person(QStringLiteral("110105198003120016"), QStringLiteral("Tom")), "姓名格式不正确"},
        {"good", person(QStringLiteral("110105198003120016")), nullptr},
        {"the same card again", person(QStringLiteral("110105198003120016")), "该就诊人已添加"},
        {"15 digits", person(QStringLiteral("110105800312001")), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantMap reply = call(QStringLiteral("/patient/add.json"), c.params);
        // An accepted patient must also come back with an id, which later requests would need.
        if (!c.message) {
            EXPECT_TRUE(ok(reply));
            EXPECT_GT(reply.value(QStringLiteral("patientId")).toLongLong(), 0);
        } else {
            // The exact text matters: a bad name refused as a bad card would otherwise pass
            // unnoticed.
            EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
        }
    }
    // Five now: one more fits, then the limit.
    EXPECT_TRUE(ok(call(QStringLiteral("/patient/add.json"), person(QStringLiteral("440306201001153410")))));
    // The account starts with 3 patients, the cases add 2 and the line above makes 6. This card is
    // valid and new, so only the limit can refuse it.
    const QVariantMap seventh = call(QStringLiteral("/patient/add.json"), person(QStringLiteral("510107198810092135")));
    EXPECT_EQ(seventh.value(QStringLiteral("message")).toString(), QStringLiteral("每个账号最多添加6位就诊人"));
}

// Reading, changing, deleting and all card requests answer the same way for a patient of another
// account: as one that does not exist.
TEST_F(PatientsApi, AnAccountReachesOnlyItsOwnPatients) {
    // 1002 belongs to account 1.
    const QList<QPair<QString, QVariantMap>> requests = {
        {QStringLiteral("/patient/getpatientbyid.json"), {{QStringLiteral("id"), QStringLiteral("1002")}}},
        {QStringLiteral("/patient/update.json"), {{QStringLiteral("id"), 1002}, {QStringLiteral("isDefault"), 1}}},
        {QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), QStringLiteral("1002")}}},
        {QStringLiteral("/card/getlastusedcard.json"), {{QStringLiteral("patientId"), QStringLiteral("1002")}}},
        {QStringLiteral("/card/add.json"),
         {{QStringLiteral("patientId"), 1002}, {QStringLiteral("medicalCard"), QStringLiteral("X1")},
          {QStringLiteral("cardType"), QStringLiteral("1")}}},
        {QStringLiteral("/card/verify.json"), {{QStringLiteral("patientId"), QStringLiteral("1002")}, {QStringLiteral("cardNo"), QStringLiteral("H0002")}}},
    };
    for (const auto& [path, params] : requests) {
        SCOPED_TRACE(path.toStdString());
        // The ids in the requests are real, so only the account that signs makes them fail.
        const QVariantMap reply = call(path, params, 3);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("就诊人不存在"));
    }
    // Account 1 still has it, with its card.
    const QVariantMap own = call(QStringLiteral("/patient/getpatientbyid.json"), {{QStringLiteral("id"), QStringLiteral("1002")}}, 1);
    // The refused requests included a deletion and a new card "X1". Finding the name and the old
    // card "H0002" shows that neither took effect behind its error reply.
    EXPECT_EQ(own.value(QStringLiteral("name")).toString(), QStringLiteral("王芳"));
    EXPECT_EQ(own.value(QStringLiteral("healthCard")).toString(), QStringLiteral("H0002"));
}

// The steps share patient 3001, who starts without a card, so each expectation depends on the
// cards added or checked before it.
TEST_F(PatientsApi, ACardBelongsToOnePatientAndTheLastOneUsedIsReported) {
    auto last = [&](const char* id) {
        return call(QStringLiteral("/card/getlastusedcard.json"), {{QStringLiteral("patientId"), QString::fromLatin1(id)}});
    };
    auto addCard = [&](qint64 id, const QString& card) {
        return call(QStringLiteral("/card/add.json"), {{QStringLiteral("patientId"), id},
                                                       {QStringLiteral("medicalCard"), card},
                                                       {QStringLiteral("cardType"), QStringLiteral("1")}});
    };
    // Having no card yet is answered with flag "1", not with an empty card number under a success
    // flag.
    EXPECT_EQ(last("3001").value(QStringLiteral("flag")).toString(), QStringLiteral("1"));
    // A card bound to someone else is refused here, so it does not become the last used card of
    // 3001.
    EXPECT_EQ(addCard(3001, QStringLiteral("H3002")).value(QStringLiteral("message")).toString(),
              QStringLiteral("该就诊卡已绑定其他就诊人"));
    // A card number made only of blanks counts as no number.
    EXPECT_EQ(addCard(3001, QStringLiteral("  ")).value(QStringLiteral("message")).toString(), QStringLiteral("就诊卡号不正确"));
    ASSERT_TRUE(ok(addCard(3001, QStringLiteral("A1"))));
    ASSERT_TRUE(ok(addCard(3001, QStringLiteral("A2"))));
    // Adding a card counts as using it, so the later of the two is reported.
    EXPECT_EQ(last("3001").value(QStringLiteral("cardNo")).toString(), QStringLiteral("A2"));
    // A check with the older card makes it the last one used.
    const QVariantMap checked = call(QStringLiteral("/card/verify.json"),
                                     {{QStringLiteral("patientId"), QStringLiteral("3001")}, {QStringLiteral("cardNo"), QStringLiteral("A1")}});
    EXPECT_TRUE(ok(checked));
    // The report went from A2 back to A1 although A2 was added later: the last use decides, not
    // the order of adding.
    EXPECT_EQ(last("3001").value(QStringLiteral("cardNo")).toString(), QStringLiteral("A1"));
    const QVariantMap wrong = call(QStringLiteral("/card/verify.json"),
                                   {{QStringLiteral("patientId"), QStringLiteral("3001")}, {QStringLiteral("cardNo"), QStringLiteral("H3002")}});
    // H3002 is in use, but by another patient. Checking it for 3001 fails just as adding it did.
    EXPECT_EQ(wrong.value(QStringLiteral("flag")).toString(), QStringLiteral("1"));
}

// The steps lean on each other: the choice of default, the deletions and the patient added near
// the end all change what the following requests find.
TEST_F(PatientsApi, ChangesKeepTheRulesOfThePatient) {
    auto update = [&](const QVariantMap& params) { return call(QStringLiteral("/patient/update.json"), params); };
    // One default at a time.
    ASSERT_TRUE(ok(update({{QStringLiteral("id"), 3001}, {QStringLiteral("isDefault"), 1}})));
    // Counted over the whole list, because the update must also clear the mark from any other
    // patient. Reading 3001 alone would miss a second default.
    int defaults = 0;
    for (const QVariant& p : call(QStringLiteral("/patient/list.json"), {}).value(QStringLiteral("items")).toList())
        defaults += p.toMap().value(QStringLiteral("isDefault")).toBool() ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    // Name and ID card are fixed once filled.
    EXPECT_EQ(update({{QStringLiteral("id"), QStringLiteral("3002")}, {QStringLiteral("name"), QStringLiteral("周敏")},
                      {QStringLiteral("cardNo"), QStringLiteral("110105198003120016")},
                      {QStringLiteral("mobile"), QStringLiteral("13712345678")}, {QStringLiteral("sex"), 1}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("姓名和身份证号码不能修改"));
    // The holder's mobile while the account's own was changed lately.
    EXPECT_EQ(update({{QStringLiteral("id"), QStringLiteral("3001")}, {QStringLiteral("mobile"), QStringLiteral("13712345678")}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("本人手机号半年内只能修改一次"));
    // The same number that was just refused for the holder is accepted for another patient, so the
    // half-year rule concerns only the holder.
    EXPECT_TRUE(ok(update({{QStringLiteral("id"), QStringLiteral("3002")}, {QStringLiteral("mobile"), QStringLiteral("13712345678")}})));
    EXPECT_EQ(update({{QStringLiteral("id"), 3002}, {QStringLiteral("sex"), 3}}).value(QStringLiteral("message")).toString(),
              QStringLiteral("性别不正确"));
    // A well-formed date that lies in the future is refused.
    EXPECT_EQ(update({{QStringLiteral("id"), QStringLiteral("3002")}, {QStringLiteral("birthday"), QStringLiteral("2099-01-01")}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("出生日期不正确"));
    // The holder is never deleted; others up to five a month.
    EXPECT_EQ(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), QStringLiteral("3001")}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("不能删除本人"));
    // A patient whose order is still to be paid or visited stays: the order
    // names its patient and card from the patient's record (3002's is paid).
    EXPECT_EQ(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), QStringLiteral("3002")}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("该就诊人有未完成的预约订单，不能删除"));
    // After the refused deletion the order still finds the name of its patient.
    EXPECT_EQ(call(QStringLiteral("/order/orderinfo/detail.json"),
                   {{QStringLiteral("orderNo"), box->db().scalar(QStringLiteral("SELECT order_no FROM orders WHERE patient_id = 3002"))}})
                  .value(QStringLiteral("name")).toString(),
              QStringLiteral("周敏"));
    // The default patient goes: the holder's own record takes its place.
    ASSERT_TRUE(ok(update({{QStringLiteral("id"), 3003}, {QStringLiteral("isDefault"), 1}})));
    EXPECT_TRUE(ok(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), QStringLiteral("3003")}})));
    // A deleted patient gets the same answer as one of another account.
    EXPECT_EQ(call(QStringLiteral("/card/getlastusedcard.json"), {{QStringLiteral("patientId"), QStringLiteral("3003")}})
                  .value(QStringLiteral("message")).toString(),
              QStringLiteral("就诊人不存在"));
    // Ids are collected rather than counted, so one comparison shows both that a single default is
    // left and that it is the holder.
    QStringList defaultIds;
    for (const QVariant& p : call(QStringLiteral("/patient/list.json"), {}).value(QStringLiteral("items")).toList())
        if (p.toMap().value(QStringLiteral("isDefault")).toBool()) defaultIds << p.toMap().value(QStringLiteral("id")).toString();
    EXPECT_EQ(defaultIds, QStringList{QStringLiteral("3001")});
    // A patient whose orders are all past (here a cancelled one) goes, and
    // the order still names it, its card and mobile.
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/add.json"), person(QStringLiteral("110105198003120016")))));
    // The id is looked up by card number, since the reply to the add request is not kept.
    const QVariant added = box->db().scalar(QStringLiteral("SELECT id FROM patients WHERE card_no = '110105198003120016'"));
    // The order is written straight to the table, already cancelled, instead of being booked and
    // cancelled through requests. Its session id is copied from an existing order so that it names
    // a real session, and LIMIT 1 keeps the SELECT from inserting one row for each order there is.
    ASSERT_TRUE(box->db().exec(QStringLiteral("INSERT INTO orders (order_no, account_id, patient_id, shift_case_id, state,"
                                              " action, created_time) SELECT 'past', 3, ?, shift_case_id, 'cancelled', 4, 0"
                                              " FROM orders LIMIT 1"),
                               QVariantList{added}));
    // Kept for comparison, because the patient it describes is about to go.
    const QVariantMap before = call(QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), QStringLiteral("past")}});
    // Without this, a name missing both before and after would compare as equal and the check
    // below would prove nothing.
    ASSERT_EQ(before.value(QStringLiteral("name")).toString(), QStringLiteral("陈红"));
    ASSERT_TRUE(ok(call(QStringLiteral("/patient/delete.json"), {{QStringLiteral("id"), added.toString()}})));
    const QVariantMap after = call(QStringLiteral("/order/orderinfo/detail.json"), {{QStringLiteral("orderNo"), QStringLiteral("past")}});
    for (const char* key : {"name", "cardNo", "mobile"})
        EXPECT_EQ(after.value(QLatin1String(key)).toString(), before.value(QLatin1String(key)).toString()) << key;
}
