// The login session: login against the back-end, restarts, sign-outs.

#include "CoreFixture.h"

#include "net/Encoding.h"
#include "net/VantoroHttpClientNew.h"
#include "session/UserCenter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecretStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"

#include <QDir>
#include <QFile>
#include <future>

using namespace coretest;
using session::UserCenter;

namespace {

// loginUserName takes the digest and not the plain password, so the tests hand this text over and
// the stub compares the posted password with it.
const QString kDigest = net::Encoding::MD5("secret1");

// Puts a small back-end behind each test that accepts one password digest. Tests that need other
// replies replace stub->handler after SetUp has run.
class UserCenterTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The path is checked before the password, so a request to another path gets a bare code 0
        // whatever its body. A body that does not parse becomes an empty map, whose password is an
        // empty string and is refused.
        stub->handler = [](const StubRequest& r) {
            const QVariantMap body = kit::json::parse(r.body).value_or(QVariant()).toMap();
            if (r.path() != "/user/account/login.json") return json(R"({"code":0})");
            // The codes are JSON strings here and numbers in other replies of these tests;
            // codeValue() is expected to read both.
            if (body.value("password").toString() != kDigest)
                return json(R"({"code":"1","flag":"1","message":"用户名或密码错误"})");
            return json(R"({"code":"0","flag":"0","authentication":"TOKEN-1","userId":"42","userType":"2"})");
        };
    }

    // Waits for the callback and returns what it delivered. The callback holds its own share of
    // the Call, so the object lives as long as either side needs it. A failed wait is reported but
    // does not stop the test, so callers that go on to use the result assert on it first.
    net::ResultPtr login(const QString& name, const QString& digest) {
        auto call = std::make_shared<Call>();
        UserCenter::shareCenter().loginUserName(name, digest, [call](const net::ResultPtr& r) {
            ++call->calls;
            call->result = r;
        });
        EXPECT_TRUE(wait(call));
        return call->result;
    }

    // Reads the file itself instead of asking UserDefaults, so the bytes searched are the ones on
    // disk.
    static QByteArray defaultsFile() {
        QFile f(kit::UserDefaults::standard().filePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace

TEST_F(UserCenterTest, ALoginSurvivesARestartWithTheTokenKeptSecret) {
    QVariant loginObject;
    kit::NotificationCenter::defaultCenter().addObserver(
        "LoginSuccessfullyNotification", [&](const kit::Notification& n) { loginObject = n.object; });
    net::ResultPtr r = login("13800000000", kDigest);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codeValue(), 0);
    const QVariantMap sent = kit::json::parse(stub->requests[0].body)->toMap();
    // The whole map is compared, so an extra field fails just as a missing one does. With no push
    // token stored, deviceId is still sent, as an empty string.
    EXPECT_EQ(sent, (QVariantMap{{"loginId", "13800000000"}, {"password", kDigest}, {"deviceId", ""}}));
    EXPECT_EQ(loginObject.toMap().value("userId").toString(), QString("42"));
    EXPECT_TRUE(UserCenter::shareCenter().isLogined());

    restart();
    // The centre is fetched again after restart(), and no second login is made, so the session has
    // to come back from what was stored.
    auto& center = UserCenter::shareCenter();
    EXPECT_TRUE(center.isLogined());
    EXPECT_EQ(center.authToken(), QString("TOKEN-1"));
    EXPECT_EQ(center.userName(), QString("13800000000"));
    EXPECT_EQ(center.user()->userId, QString("42"));
    EXPECT_EQ(center.userType(), 2u);
    // The reply carries no uuid, so these 32 characters have to be made on this side and saved
    // with the record.
    EXPECT_EQ(center.user()->uuid.size(), 32);
    // The token is in the secret store, never in the defaults file.
    EXPECT_TRUE(kit::UserDefaults::standard().contains("userInfo"));
    EXPECT_FALSE(defaultsFile().contains("TOKEN-1"));
    EXPECT_TRUE(kit::SecretStore::get(UserCenter::secretService(), "authentication").has_value());
}

TEST_F(UserCenterTest, TheStoredPushTokenGoesAlongAsDeviceId) {
    // Stored before the login, because the request body is put together during it.
    kit::UserDefaults::standard().setValue("pushtoken", "ab12");
    login("u", kDigest);
    EXPECT_EQ(kit::json::parse(stub->requests[0].body)->toMap().value("deviceId").toString(), QString("ab12"));
}

TEST_F(UserCenterTest, RefusedOrIncompleteLoginsLeaveTheUserSignedOut) {
    struct Case {
        const char* name;
        QByteArray reply;   // empty: the sandbox's own refusal of a wrong password
        int code;
    };
    // The rows share one fixture, and a handler set for one row stays for the next. The row with
    // the empty reply must therefore come first, while the handler from SetUp is still in place.
    const Case cases[] = {
        {"wrong password", {}, 1},
        {"no token", R"({"code":0,"flag":0,"userId":"1"})", 0},
        {"array", "[]", -8888},
        {"cancelled", "hold", -9999},
    };
    for (const Case& c : cases) {
        if (!c.reply.isEmpty()) {
            const QByteArray body = c.reply;
            stub->handler = [body](const StubRequest&) {
                StubReply r = json(body);
                // The body "hold" is a marker: the stub keeps this reply back, which leaves the
                // request pending long enough to be cancelled.
                r.hold = body == "hold";
                return r;
            };
        }
        int logins = 0;
        kit::NotificationCenter::defaultCenter().addObserver(
            "LoginSuccessfullyNotification", [&](const kit::Notification&) { ++logins; }, this);
        auto call = std::make_shared<Call>();
        UserCenter::shareCenter().loginUserName("u", c.reply.isEmpty() ? "WRONG" : kDigest,
                                                [call](const net::ResultPtr& r) { ++call->calls; call->result = r; });
        if (c.reply == "hold") {
            // Cancelling is meaningful once the request has reached the stub; before that there
            // might be nothing to cancel.
            ASSERT_TRUE(kit::test::waitUntil([&] { return stub->heldCount() > 0; }));
            net::VantoroHttpClientNew::shareClient().cancelLastRequestOperation();
        }
        ASSERT_TRUE(wait(call)) << c.name;
        ASSERT_TRUE(call->result) << c.name;
        EXPECT_EQ(call->result->codeValue(), c.code) << c.name;
        EXPECT_FALSE(UserCenter::shareCenter().isLogined()) << c.name;
        // The success notice follows the reply's code and not the session. The row without a token
        // has code 0, so it counts one notice although isLogined() is false; the other rows count
        // none.
        EXPECT_EQ(logins, c.code == 0 ? 1 : 0) << c.name;
        // The observer refers to this row's counter, so it has to go before the counter does and
        // before the next row adds its own.
        kit::NotificationCenter::defaultCenter().removeObserver(this);
    }
    // One reply carried a userId without a token. That must not turn into a session when the
    // stored data is read again.
    restart();
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());
}

TEST_F(UserCenterTest, SigningOutTwiceAnswersTwoWays) {
    signIn("T1");
    int notices = 0;
    kit::NotificationCenter::defaultCenter().addObserver("LoginOutSuccessfullyNotification",
                                                        [&](const kit::Notification&) { ++notices; });
    QStringList answers;
    auto record = [&](const net::ResultPtr& r) {
        // Joining code, flag and message lets one comparison check both answers and their order.
        answers << r->code().toString() + "|" + r->flag().toString() + "|" + r->message();
    };
    UserCenter::shareCenter().logout(record);
    UserCenter::shareCenter().logout(record);
    // The answers are read without a wait, so logout has to call back before it returns. The
    // repeated sign-out also has code 0; the flag, -1 instead of 0, and the message tell it apart,
    // and it posts no second notice.
    EXPECT_EQ(answers, (QStringList{"0|0|退出登录成功", "0|-1|重复退出登录"}));
    EXPECT_EQ(notices, 1);
    restart();
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());
    EXPECT_FALSE(kit::SecretStore::get(UserCenter::secretService(), "authentication").has_value());
}

TEST_F(UserCenterTest, ASignOutWinsOverAPendingSave) {
    // The outcome hangs on timing between the save queue and the sign-out, so one round would
    // prove little. Odd rounds sign out through logout, even ones through clearUserState, and both
    // have to win.
    for (int i = 0; i < 20; ++i) {
        signIn(QStringLiteral("T%1").arg(i));
        auto profile = std::make_shared<session::Profile>();
        UserCenter::shareCenter().setProfile(profile);
        if (i % 2) UserCenter::shareCenter().logout(nullptr);
        else UserCenter::shareCenter().clearUserState();
        EXPECT_FALSE(UserCenter::shareCenter().profile());
        restart();
        ASSERT_FALSE(UserCenter::shareCenter().isLogined()) << i;
        // A save that ran after the sign-out would put the record back, and it would show up here.
        EXPECT_FALSE(kit::UserDefaults::standard().contains("userInfo")) << i;
    }
}

TEST_F(UserCenterTest, AnUnreadableRecordCountsAsSignedOut) {
    // Planted before the restart, so that the centre meets these bytes while loading. It should
    // end up with a fresh user that has a full uuid, not with an empty one.
    kit::UserDefaults::standard().setValue("userInfo", QByteArray("garbage"));
    restart();
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());
    EXPECT_EQ(UserCenter::shareCenter().user()->uuid.size(), 32);
    // Kept as a copy, since the sign-out below is expected to leave a user with a different uuid.
    const QString first = UserCenter::shareCenter().user()->uuid;
    signIn("T");
    UserCenter::shareCenter().logout(nullptr);
    EXPECT_NE(UserCenter::shareCenter().user()->uuid, first);
}

TEST_F(UserCenterTest, TheCheckCodeRequestHandsOnTheEnvelopeOnly) {
    // Code 0 goes with a nonzero flag here, and the callback must still get the flag and the
    // message as they came. This handler answers on every path, which is why the target is checked
    // separately at the end.
    stub->handler = [](const StubRequest&) { return json(R"({"code":0,"flag":2,"message":"请求过于频繁"})"); };
    auto call = std::make_shared<Call>();
    UserCenter::shareCenter().sendCheckCodeParams({{"mobile", "13800000000"}, {"type", "1"}},
                                                  [call](const net::ResultPtr& r) { ++call->calls; call->result = r; });
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->flagValue(), 2);
    EXPECT_EQ(call->result->message(), QString("请求过于频繁"));
    EXPECT_EQ(stub->requests[0].target, QByteArray("/common/checkcode/getcode.json"));
}

TEST_F(UserCenterTest, ASaveWritesTheRecordTheSessionHoldsWhenItRuns) {
    auto& center = UserCenter::shareCenter();
    // Hold the save queue so the save runs only after the record has changed.
    std::promise<void> release;
    // A shared_future can be copied along with the lambda; a plain future cannot.
    auto released = release.get_future().share();
    center.saveQueue().async([released] { released.wait(); });

    center.user()->userName = QStringLiteral("first");
    center.fillUserInfo({{"authentication", "TOKEN-A"}, {"userId", "1"}});   // queues a save
    // The save was queued while the user was "first" with id 1. Replacing the whole object, not
    // just a field, shows that the save asks the centre for its current user when it runs:
    // "second" and 2 must reach the disk. The token is carried over by the copy.
    auto replacement = std::make_shared<session::User>(*center.user());
    replacement->userName = QStringLiteral("second");
    replacement->userId = QStringLiteral("2");
    center.setUser(replacement);
    // Must come before the wait below, which could not finish while the queue is still blocked.
    release.set_value();
    center.waitForPendingSaves();

    restart();
    EXPECT_EQ(UserCenter::shareCenter().user()->userName, QStringLiteral("second"));
    EXPECT_EQ(UserCenter::shareCenter().user()->userId, QStringLiteral("2"));
    EXPECT_EQ(UserCenter::shareCenter().authToken(), QStringLiteral("TOKEN-A"));
}

// A sign-in over a live session: as another account, the live session ends
// first, exactly as a sign-out ends it (record, profile, token, the sign-out
// notice, the screens' visits), before the new account's record is in place;
// as the same account, nothing ends. An account whose user id is not known
// is another account, whichever side it is on.
TEST_F(UserCenterTest, ASignInOverALiveSessionOfAnotherAccountEndsItFirst) {
    struct Case {
        const char* name;
        const char* firstId;    // the user ids the two sign-ins answer ("": none)
        const char* secondId;
        bool other;
    };
    const Case cases[] = {
        {"the same account", "42", "42", false},
        {"another account", "42", "43", true},
        {"the live one's id unknown", "", "42", true},
        {"the new one's id unknown", "42", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler refers to this variable and to the counter, so changing the id between the
        // two logins changes the second reply. The first login gets TOKEN-1, the second TOKEN-2.
        QString answerId = QString::fromLatin1(c.firstId);
        int token = 0;
        stub->handler = [&](const StubRequest&) {
            QVariantMap reply{{"code", "0"}, {"flag", "0"}, {"authentication", QStringLiteral("TOKEN-%1").arg(++token)}};
            if (!answerId.isEmpty()) reply.insert("userId", answerId);
            return json(kit::json::serialize(reply));
        };
        ASSERT_TRUE(login("a", kDigest));
        auto profile = std::make_shared<session::Profile>();
        profile->userName = QStringLiteral("张三");
        UserCenter::shareCenter().setProfile(profile);

        // What each party sees when it hears of the change.
        QStringList events;
        // Gives the state at the moment of the call as "token,profile name", with "out" and "none"
        // for what is missing. Recording it inside each callback shows whether the state had
        // already changed when the callback ran.
        auto seen = [] {
            const auto state = UserCenter::state();
            return QStringLiteral("%1,%2").arg(state->isLogined() ? state->authToken() : QStringLiteral("out"),
                                               state->profile ? state->profile->userName : QStringLiteral("none"));
        };
        // Installed after the first login, so that its events stay out of the list.
        UserCenter::accountHooks() = {[&] { events << "ended:" + seen(); },
                                      [&](bool other) { events << QStringLiteral("began:%1:").arg(other) + seen(); }};
        kit::NotificationCenter::defaultCenter().addObserver(
            "LoginOutSuccessfullyNotification", [&](const kit::Notification&) { events << "signed out:" + seen(); }, this);
        answerId = QString::fromLatin1(c.secondId);
        // The login name differs in every row, even the one for the same account: the user id
        // decides, not the name.
        ASSERT_TRUE(login("b", kDigest));
        kit::NotificationCenter::defaultCenter().removeObserver(this);

        // Going from 42 to 43, the notice and the ended hook both see the old session gone, then
        // the began hook gets true, printed as 1, and sees the new token without a profile. Going
        // from 42 to 42, the began hook runs alone and the profile is still there.
        const QStringList expected =
            c.other ? QStringList{"signed out:out,none", "ended:out,none", "began:1:TOKEN-2,none"}
                    : QStringList{"began:0:TOKEN-2,张三"};
        EXPECT_EQ(events, expected);
        EXPECT_EQ(UserCenter::shareCenter().authToken(), QStringLiteral("TOKEN-2"));
        EXPECT_EQ(UserCenter::shareCenter().user()->userId, QString::fromLatin1(c.secondId));
        UserCenter::shareCenter().logout(nullptr);
        // The hooks refer to this round's locals and are reached through a static function, so
        // they must be cleared before the round ends.
        UserCenter::accountHooks() = {};
    }
}
