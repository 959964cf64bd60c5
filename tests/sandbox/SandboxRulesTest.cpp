// What the back-end keeps against a client that guesses or sends what no
// screen would: wrong SMS codes and passwords, tokens left unused, and
// inputs out of shape. Driven in-process.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace sandbox;

namespace {

// Sends signed requests straight into a Sandbox object, without sockets, and checks the replies'
// code, flag and message. Each test gets a new sandbox, so failure counts, codes and tokens start
// fresh. The tests also reach behind the interface: they move the sandbox's clock instead of
// waiting, read the SMS code that was sent, issue a token without logging in and query the
// database for leftovers. Most steps depend on the ones before them, because what is tested is how
// failures and elapsed time add up.
class SandboxRules : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        ASSERT_TRUE(box) << error.toStdString();
    }

    // A signed request with `token` (none: signed out).
    QVariantMap send(const QString& path, const QVariantMap& params, const QByteArray& token = {}) {
        // Serialised once, and these same bytes are handed on to be signed and sent, so body and
        // signature cannot drift apart.
        const QByteArray body = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
        const auto v = kit::json::parse(box->handleHttps(testsupport::signedPost(path, body, token)).body);
        // An unparsable reply becomes an empty map, which ok() counts as a failure and message()
        // as empty text.
        return v ? v->toMap() : QVariantMap();
    }
    // The same as account 3 (李四, patients 3001-3003).
    QVariantMap call(const QString& path, const QVariantMap& params) {
        // Issued at the first call and reused for the rest of the test. Going through sessions()
        // avoids a login request, so no login attempt is counted. In send, the parameter hides
        // this member, so calling send without a token stays signed out even after this.
        if (token.isEmpty()) token = box->sessions().issueToken(3).toUtf8();
        return send(path, params, token);
    }
    static QString message(const QVariantMap& reply) { return reply.value(QStringLiteral("message")).toString(); }
    // Both fields must be "0"; a reply can have one of them in order and still be a refusal.
    static bool ok(const QVariantMap& reply) {
        return reply.value(QStringLiteral("code")).toString() == QStringLiteral("0")
               && reply.value(QStringLiteral("flag")).toString() == QStringLiteral("0");
    }
    // Tied to one account, so repeated calls add to the same failure count.
    QVariantMap login(const QString& password) {
        return send(QStringLiteral("/user/account/login.json"),
                    {{QStringLiteral("loginId"), QStringLiteral("13800000003")}, {QStringLiteral("password"), password}});
    }

    std::unique_ptr<Sandbox> box;
    QByteArray token;
};

// The seeded password "123456", as the app sends it.
const QString kRightPassword = QStringLiteral("E1DB6F0379E148A24BE84916D1457BD0");

// Differs from the right code in every case, even when that is 000000, and keeps six digits, so it
// is refused as wrong and not as malformed.
QString wrongCode(const QString& right) { return right == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000"); }

} // namespace

// The limit belongs to the code and not to the endpoint: it is tried through both endpoints that
// accept a code, and then a fresh code is shown to begin at zero.
TEST_F(SandboxRules, TheFifthWrongSmsCodeSpendsIt) {
    const QString mobile = QStringLiteral("13800000001");
    for (const char* path : {"/common/checkcode/verify.json", "/user/account/findpassword.json"}) {
        SCOPED_TRACE(path);
        // Moves the sandbox's own clock, so the pause between two codes costs no real time. It is
        // needed in each round because both use the same number.
        box->clock().advance(61);   // a new code may be sent
        ASSERT_TRUE(ok(send(QStringLiteral("/common/checkcode/getcode.json"),
                            {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 2}})));
        const QString code = box->sms().last(mobile, QStringLiteral("2"));
        ASSERT_EQ(code.size(), 6);
        // One set of fields serves both endpoints. The new password is properly encrypted, so that
        // the code is what decides.
        const auto attempt = [&](const QString& tried) {
            return send(QString::fromLatin1(path),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), tried}, {QStringLiteral("type"), 2},
                         {QStringLiteral("password"), QString::fromLatin1(testsupport::encryptForBackend("abc123"))}});
        };
        // The first four get the ordinary message; the fifth, below, already reports that the code
        // is spent.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(message(attempt(wrongCode(code))), QStringLiteral("验证码错误或已失效")) << i;
        EXPECT_EQ(message(attempt(wrongCode(code))), QStringLiteral("验证码错误次数过多，请重新获取验证码"));
        // Spent: the right code no longer works either.
        EXPECT_EQ(message(attempt(code)), QStringLiteral("验证码错误次数过多，请重新获取验证码"));
    }
    // A new code starts its own count.
    box->clock().advance(61);
    ASSERT_TRUE(ok(send(QStringLiteral("/common/checkcode/getcode.json"),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("type"), 2}})));
    // Four wrong tries and then the right one: that stays under five only if the earlier failures
    // for this number are not counted.
    const QString code = box->sms().last(mobile, QStringLiteral("2"));
    for (int i = 1; i <= 4; ++i)
        send(QStringLiteral("/common/checkcode/verify.json"),
             {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), wrongCode(code)}, {QStringLiteral("type"), 2}});
    EXPECT_TRUE(ok(send(QStringLiteral("/common/checkcode/verify.json"),
                        {{QStringLiteral("mobile"), mobile}, {QStringLiteral("checkCode"), code}, {QStringLiteral("type"), 2}})));
}

// Five failures lock the account, time unlocks it, and a success clears the count. The steps share
// one account, so their order matters.
TEST_F(SandboxRules, RepeatedFailedLoginsLockTheAccountForAWhile) {
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(message(login(QStringLiteral("00000000000000000000000000000000"))), QStringLiteral("账号或密码错误"));
    EXPECT_EQ(message(login(QStringLiteral("00000000000000000000000000000000"))), QStringLiteral("登录失败次数过多，请15分钟后再试"));
    // Sent while the lock holds. Accepting it would let someone go on guessing and notice the hit.
    EXPECT_EQ(message(login(kRightPassword)), QStringLiteral("登录失败次数过多，请15分钟后再试")) << "the right password waits too";
    // An unknown account is answered the same way.
    for (int i = 1; i <= 5; ++i)
        send(QStringLiteral("/user/account/login.json"),
             {{QStringLiteral("loginId"), QStringLiteral("13899999999")}, {QStringLiteral("password"), kRightPassword}});
    // The sixth try for a number without an account. It gets the same lock message, so the reply
    // does not tell whether the number is registered.
    EXPECT_EQ(message(send(QStringLiteral("/user/account/login.json"),
                           {{QStringLiteral("loginId"), QStringLiteral("13899999999")}, {QStringLiteral("password"), kRightPassword}})),
              QStringLiteral("登录失败次数过多，请15分钟后再试"));
    // 901 seconds, one past the 15 minutes.
    box->clock().advance(15 * 60 + 1);
    EXPECT_TRUE(ok(login(kRightPassword)));
    // A success starts the count again.
    for (int i = 1; i <= 4; ++i) login(QStringLiteral("00000000000000000000000000000000"));
    // The fifth attempt since the last success, but a right one, so it passes. If it did not clear
    // the four failures, the wrong try below would be the fifth and would report the lock.
    EXPECT_TRUE(ok(login(kRightPassword)));
    EXPECT_EQ(message(login(QStringLiteral("00000000000000000000000000000000"))), QStringLiteral("账号或密码错误"));
}

// The limit runs from the last use, not from the login, so both a token kept in use and one left
// alone are tried.
TEST_F(SandboxRules, ATokenLeftUnusedExpires) {
    const QVariantMap in = login(kRightPassword);
    ASSERT_TRUE(ok(in));
    const QByteArray t = in.value(QStringLiteral("authentication")).toString().toUtf8();
    const QString profile = QStringLiteral("/user/profile/getinfo.json");
    // Use keeps it alive past the limit as a whole.
    for (int i = 0; i < 3; ++i) {
        // Three steps of 100 minutes make 300, well past the 120-minute limit, but no single gap
        // reaches it.
        box->clock().advance(100 * 60);
        EXPECT_TRUE(ok(send(profile, {}, t))) << i;
    }
    // 7201 seconds after the last successful use, one more than the limit.
    box->clock().advance(120 * 60 + 1);
    EXPECT_EQ(send(profile, {}, t).value(QStringLiteral("code")).toString(), QStringLiteral("-2"));
    // The refused call must not count as a use, or the token would come back to life on the second
    // try.
    EXPECT_EQ(send(profile, {}, t).value(QStringLiteral("code")).toString(), QStringLiteral("-2")) << "and stays expired";
}

// Each case has one bad value and expects the message for that value, so a refusal for another
// reason does not pass. Oversized paging and search values are treated differently: they must
// still give a successful reply.
TEST_F(SandboxRules, InputsOutOfShapeAreRefusedOrClamped) {
    // 1,048,576 digits, so for number fields it is the length that is wrong and not the
    // characters.
    const QString megabyte(1 << 20, QLatin1Char('9'));
    // U+202E reverses the display of the text after it, so the number shown would differ from the
    // one stored.
    const QString overridden = QStringLiteral("H") + QChar(0x202E) + QStringLiteral("2000");
    // Only the card number and birthday vary. Digits 7 to 14 of the card number hold the birth
    // date, 19800312 in the cases below, so 1981-03-12 contradicts it.
    const auto patient = [](const QString& card, const QString& birthday) {
        return QVariantMap{{QStringLiteral("cardNo"), card},        {QStringLiteral("name"), QStringLiteral("陈红")},
                           {QStringLiteral("mobile"), QStringLiteral("13712345678")}, {QStringLiteral("sex"), 2},
                           {QStringLiteral("relation"), QStringLiteral("2")}, {QStringLiteral("birthday"), birthday}};
    };
    const auto card = [](const QVariant& number, const QVariant& type) {
        QVariantMap m{{QStringLiteral("patientId"), 3001}, {QStringLiteral("medicalCard"), number}};
        // An invalid variant leaves the key out altogether, which is how the case without a type
        // is made.
        if (type.isValid()) m.insert(QStringLiteral("cardType"), type);
        return m;
    };
    const struct {
        const char* what;
        QString path;
        QVariantMap params;
        QString refusal;
    } cases[] = {
        {"profile sex 3", QStringLiteral("/user/profile/updateinfo.json"), {{QStringLiteral("sex"), 3}}, QStringLiteral("性别不正确")},
        {"profile sex not a number", QStringLiteral("/user/profile/updateinfo.json"), {{QStringLiteral("sex"), QStringLiteral("男")}},
         QStringLiteral("性别不正确")},
        {"1 MB health card", QStringLiteral("/user/profile/updateinfo.json"), {{QStringLiteral("healthCard"), megabyte}},
         QStringLiteral("健康卡号不正确")},
        {"patient born tomorrow", QStringLiteral("/patient/add.json"), patient(QStringLiteral("110105198003120016"), QStringLiteral("2099-01-01")),
         QStringLiteral("出生日期不正确")},
        {"birthday not the card's", QStringLiteral("/patient/add.json"),
         patient(QStringLiteral("110105198003120016"), QStringLiteral("1981-03-12")), QStringLiteral("出生日期与身份证号码不符")},
        {"card without its type", QStringLiteral("/card/add.json"), card(QStringLiteral("Z1"), QVariant()), QStringLiteral("就诊卡类型不正确")},
        {"1 MB card type", QStringLiteral("/card/add.json"), card(QStringLiteral("Z1"), megabyte), QStringLiteral("就诊卡类型不正确")},
        {"direction override in a card", QStringLiteral("/card/add.json"), card(overridden, QStringLiteral("1")),
         QStringLiteral("就诊卡号不正确")},
        {"control character in a card", QStringLiteral("/card/add.json"), card(QStringLiteral("Z\a1"), QStringLiteral("1")),
         QStringLiteral("就诊卡号不正确")},
        {"1 MB card", QStringLiteral("/card/add.json"), card(megabyte, QStringLiteral("1")), QStringLiteral("就诊卡号不正确")},
        {"checking a card with an override", QStringLiteral("/card/verify.json"),
         {{QStringLiteral("patientId"), 3001}, {QStringLiteral("cardNo"), overridden}}, QStringLiteral("就诊卡号不正确")},
        {"1 MB backup mobile", QStringLiteral("/order/submitorder/submitorderfordengho.json"),
         {{QStringLiteral("patientId"), 3001}, {QStringLiteral("backupMobile"), megabyte}}, QStringLiteral("手机号码不正确")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sent as account 3, which owns patient 3001, so ownership is not what gets the card cases
        // refused.
        const QVariantMap reply = call(c.path, c.params);
        EXPECT_FALSE(ok(reply));
        EXPECT_EQ(message(reply), c.refusal);
    }
    // A refusal message alone would not show that nothing was written. The patient may have no
    // card other than H3001.
    EXPECT_EQ(box->db().scalar(QStringLiteral("SELECT COUNT(*) FROM cards WHERE patient_id = 3001 AND card_no <> 'H3001'")).toInt(),
              0);

    // A page far past the end is empty, not the first page again.
    const qint64 farPage = std::numeric_limits<qint64>::max();
    // At 100 a page, the offset for the largest 64-bit page number does not fit into 64 bits. A
    // wrapped product could land on real rows or become negative, so an empty list with a
    // successful reply is required.
    for (const auto& [path, list] : {std::pair{QStringLiteral("/doctor/doctorsearch/list.json"), QStringLiteral("items")},
                                     std::pair{QStringLiteral("/external/news/articleList.json"), QStringLiteral("articleList")}}) {
        SCOPED_TRACE(path.toStdString());
        const QVariantMap reply = send(path, {{QStringLiteral("q"), QStringLiteral("王")}, {QStringLiteral("pageNo"), farPage},
                                              {QStringLiteral("pageSize"), 100}});
        ASSERT_TRUE(ok(reply)) << message(reply).toStdString();
        EXPECT_TRUE(reply.value(list).toList().isEmpty());
    }
    // A search text past any name is cut, and the search runs.
    const QVariantMap found = send(QStringLiteral("/doctor/doctorsearch/list.json"),
                                   {{QStringLiteral("q"), megabyte}, {QStringLiteral("pageNo"), 1}});
    // Only success is asked for here, not a particular result, since what the shortened text finds
    // is not the point.
    EXPECT_TRUE(ok(found)) << message(found).toStdString();
    EXPECT_TRUE(ok(send(QStringLiteral("/common/searchsuggest/list.json"), {{QStringLiteral("q"), megabyte}})));
}
