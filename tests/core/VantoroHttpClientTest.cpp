// The two main back-end clients: headers, sign, envelope, session codes,
// cancelling and the version gate.

#include "CoreFixture.h"
#include "TestKeys.h"

#include "app/AppHooks.h"
#include "app/PMViewController.h"
#include "net/ClientHooks.h"
#include "net/Encoding.h"
#include "net/NetUI.h"
#include "net/RequestError.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "session/UserCenter.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/Testing.h"
#include "kit/ui/AlertController.h"

#include "kit/foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>

using namespace coretest;
using net::VantoroHttpClient;
using net::VantoroHttpClientNew;

namespace {

// Takes bytes so that a recorded request body can be joined with "_" and the token and hashed
// exactly as it was sent.
QString md5(const QByteArray& text) { return net::Encoding::MD5(QString::fromUtf8(text)).toLower(); }

class VantoroHttpClientTest : public CoreFixture {};

} // namespace

// Sends four requests through one shared client while the session changes between them, which
// shows that token and sign are worked out per request and not fixed when the client is created.
TEST_F(VantoroHttpClientTest, SendsTheHeaderSetAndSignsTheExactBody) {
    auto& client = VantoroHttpClient::shareClient();
    // Signed out: no token header, the sign covers body and "_".
    ASSERT_TRUE(wait(post(client, "/user/account/login.json", QVariantMap{{"loginId", "张三"}, {"n", 1}})));
    // Signed in: the token joins header and sign without rebuilding the set.
    signIn("T0K");
    // Written without the leading slash on purpose; the target checked below is the same as with
    // it.
    ASSERT_TRUE(wait(post(client, "user/account/login.json", QVariantMap{})));
    // An empty map and no parameters at all are different requests: the map is sent as "{}", while
    // nullopt sends no body, and the sign follows suit.
    ASSERT_TRUE(wait(post(client, "/user/account/login.json", std::nullopt)));
    ASSERT_EQ(stub->requests.size(), 3);

    const StubRequest& out = stub->requests[0];
    EXPECT_EQ(out.method, QByteArray("POST"));
    EXPECT_EQ(out.target, QByteArray("/user/account/login.json"));
    EXPECT_EQ(out.header("User-Agent"), QString("iphone"));
    EXPECT_EQ(out.header("version"), kit::stringValue(kit::Bundle::infoValue("CFBundleShortVersionString")));
    EXPECT_EQ(out.header("version-type"), QString("hospital"));
    EXPECT_EQ(out.header("appid"), QString("u_xtr_hxzwzza_neenjxrz"));
    EXPECT_EQ(out.header("hospital"), QString("QHEXXGZ_HJGLVUMS_JOPNPN"));
    EXPECT_EQ(out.header("Content-Type"), QString("application/json; charset=utf-8"));
    EXPECT_TRUE(out.has("Accept-Language"));
    EXPECT_FALSE(out.has("authentication"));
    EXPECT_EQ(out.body, QByteArray(R"({"loginId":"张三","n":1})"));
    EXPECT_EQ(out.header("sign").size(), 172);
    // The signed text is the body, then "_", then the token. Taking the body from the recorded
    // request means that any re-serialising between signing and sending would show up as a
    // mismatch.
    EXPECT_EQ(signedDigest(out.header("sign")), md5(out.body + "_"));

    const StubRequest& empty = stub->requests[1];
    EXPECT_EQ(empty.target, QByteArray("/user/account/login.json"));
    EXPECT_EQ(empty.header("authentication"), QString("T0K"));
    EXPECT_EQ(empty.body, QByteArray("{}"));
    // A fixed digest instead of a call to md5(), so this check does not lean on net::Encoding::MD5
    // itself.
    EXPECT_EQ(signedDigest(empty.header("sign")), QString("35ac09d65b405f97d79187cfa1f2ad5a"));

    const StubRequest& none = stub->requests[2];
    EXPECT_TRUE(none.body.isEmpty());
    // With no body the text starts at the separator: "_T0K".
    EXPECT_EQ(signedDigest(none.header("sign")), md5("_T0K"));

    // Losing the token drops the header again.
    session::UserCenter::shareCenter().logout(nullptr);
    ASSERT_TRUE(wait(post(client, "/a.json")));
    EXPECT_FALSE(stub->requests[3].has("authentication"));
    // The post helper sends "{}" when it is given no parameters, hence the braces in front of "_".
    EXPECT_EQ(signedDigest(stub->requests[3].header("sign")), md5("{}_"));
}

// VantoroHttpClientNew derives from VantoroHttpClient, yet a header changed on one shared client
// must not show up in the other's requests.
TEST_F(VantoroHttpClientTest, EachClientKeepsItsOwnHospitalHeader) {
    VantoroHttpClientNew::shareClient().httpHeaders().insert("hospital", "CAMPUS_2");
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/a.json")));
    ASSERT_TRUE(wait(post(VantoroHttpClientNew::shareClient(), "/a.json")));
    EXPECT_EQ(stub->requests[0].header("hospital"), QString("QHEXXGZ_HJGLVUMS_JOPNPN"));
    EXPECT_EQ(stub->requests[1].header("hospital"), QString("CAMPUS_2"));
}

TEST_F(VantoroHttpClientTest, NoKeyMeansNoSignHeader) {
    kit::Settings::set("backendPublicKey", "");
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/a.json")));
    EXPECT_FALSE(stub->requests[0].has("sign"));
}

// Whatever comes back, the callback gets an envelope with a code and a message, so callers need no
// separate path for transport errors.
TEST_F(VantoroHttpClientTest, EveryReplyBecomesAnEnvelope) {
    struct Case {
        const char* name;
        StubReply reply;
        int code;
        QString message;
        QString errInfo;
        // True when the response handed to the callback wraps a RequestError. A reply that parses
        // but is no object also fails with -8888, but without such an error.
        bool errorObject;
    };
    // The body is valid JSON with code 0; the content type alone makes the main client refuse it.
    StubReply html = json("{\"code\":0}");
    html.contentType = "text/html";
    // The first row also shows the string "7" being read as the number 7. In the status 500 row
    // the body claims code 0, but the HTTP status wins and the result is still -8888.
    const Case cases[] = {
        {"object", json(R"({"code":"7","flag":1,"message":"号源已满"})"), 7, "号源已满", {}, false},
        {"array", json("[1,2]"), -8888, "请求失败", {}, false},
        {"bare value", json("\"ok\""), -8888, "请求失败", {}, false},
        {"status 500", json(R"({"code":0})", 500), -8888, "请求失败", {}, true},
        {"html", html, -8888, "请求失败", {}, true},
        {"unparsable", json("{nope"), -8888, "请求失败", {}, true},
    };
    for (const Case& c : cases) {
        stub->handler = [&](const StubRequest&) { return c.reply; };
        CallPtr call = post(VantoroHttpClient::shareClient(), "/a.json");
        ASSERT_TRUE(wait(call)) << c.name;
        ASSERT_TRUE(call->result) << c.name;
        EXPECT_EQ(call->result->codeValue(), c.code) << c.name;
        EXPECT_EQ(call->result->message(), c.message) << c.name;
        EXPECT_EQ(call->result->errInfo(), c.errInfo) << c.name;
        EXPECT_EQ(bool(kit::unwrap<net::RequestError>(call->response)), c.errorObject) << c.name;
    }
    // -8888 and ordinary codes such as 7 are left to the caller; none of them opens a page.
    EXPECT_TRUE(ui.pages.isEmpty());
}

TEST_F(VantoroHttpClientTest, TimeOutAndCancelGiveTheirLocalEnvelopes) {
    // A held reply stays open until the stub releases it, so only the timeout or a cancel can end
    // these two requests.
    stub->handler = [](const StubRequest&) { StubReply r; r.hold = true; return r; };
    CallPtr late = post(VantoroHttpClient::shareClient(), "/slow.json");
    // The request must have reached the stub before the clock moves, or the seconds added below
    // might not count towards its timeout.
    ASSERT_TRUE(waitRequests(1));
    kit::test::advance(59);
    kit::test::settle();
    EXPECT_FALSE(late->done());
    // 59 seconds were not enough and 59 + 2 = 61 are, which places the timeout around one minute
    // of test clock.
    kit::test::advance(2);
    ASSERT_TRUE(wait(late));
    EXPECT_EQ(late->result->codeValue(), -8888);
    EXPECT_EQ(late->result->message(), QString("请求失败"));

    CallPtr cancelled = post(VantoroHttpClient::shareClient(), "/slow.json");
    // The count covers the whole test: the timed-out request is the first, this one the second.
    ASSERT_TRUE(waitRequests(2));
    VantoroHttpClient::shareClient().cancelLastRequestOperation();
    ASSERT_TRUE(wait(cancelled));
    EXPECT_EQ(cancelled->result->code().toString(), QString("-9999"));
    // A cancel puts its text into errInfo and leaves message empty, while a timeout fills message.
    // Code that shows message therefore has nothing to show for a cancelled request.
    EXPECT_EQ(cancelled->result->errInfo(), QString("请求取消"));
    EXPECT_TRUE(cancelled->result->message().isEmpty());
    auto error = kit::unwrap<net::RequestError>(cancelled->response);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isCancelled());
}

// Each client remembers its own newest request. The cancel comes after /n.json was sent, so a
// record shared by both clients would hit that one instead of /m2.json.
TEST_F(VantoroHttpClientTest, CancellingTheLastRequestOfOneClientLeavesTheOther) {
    stub->handler = [](const StubRequest&) { StubReply r; r.hold = true; r.body = R"({"code":0,"v":1})"; return r; };
    CallPtr mainFirst = post(VantoroHttpClient::shareClient(), "/m1.json");
    CallPtr mainLast = post(VantoroHttpClient::shareClient(), "/m2.json");
    CallPtr second = post(VantoroHttpClientNew::shareClient(), "/n.json");
    ASSERT_TRUE(waitRequests(3));
    VantoroHttpClient::shareClient().cancelLastRequestOperation();
    ASSERT_TRUE(wait(mainLast));
    EXPECT_EQ(mainLast->result->codeValue(), -9999);
    // Lets the held replies go only after the cancel has been answered, so the two remaining
    // requests end normally with code 0.
    stub->release();
    ASSERT_TRUE(wait(second));
    ASSERT_TRUE(wait(mainFirst));
    EXPECT_EQ(second->result->codeValue(), 0);
    // "v" stands next to "code" in the reply, so the response handed over includes the top level
    // of the object.
    EXPECT_EQ(second->response.toMap().value("v").toInt(), 1);
    EXPECT_EQ(mainFirst->result->codeValue(), 0);
    // The late release must not answer the cancelled request a second time.
    EXPECT_EQ(mainLast->calls, 1);
}

TEST_F(VantoroHttpClientTest, NotSignedInOpensTheLoginPageAndSignsOut) {
    stub->handler = [](const StubRequest&) { return json(R"({"code":-2,"message":"请登录"})"); };
    // Signed out: login page, no sign-out notice.
    int signOuts = 0;
    // Counts sign-outs by their notification, which tells a real sign-out from a login page that
    // merely opened.
    kit::NotificationCenter::defaultCenter().addObserver("LoginOutSuccessfullyNotification",
                                                        [&](const kit::Notification&) { ++signOuts; });
    CallPtr call = post(VantoroHttpClient::shareClient(), "/user/profile/getinfo.json");
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), -2);
    EXPECT_EQ(ui.pages, QStringList{"S10017"});
    EXPECT_EQ(signOuts, 0);

    // Signed in: signed out, then the login page.
    signIn("T1");
    // Sent through the other main client, so both are seen to react to -2; the page list keeps the
    // entry from the first half.
    call = post(VantoroHttpClientNew::shareClient(), "/user/profile/getinfo.json");
    ASSERT_TRUE(wait(call));
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(ui.pages, (QStringList{"S10017", "S10017"}));
}

// For this one path, -2 ends the session quietly: no login page opens and the caller's callback
// never runs.
TEST_F(VantoroHttpClientTest, NotSignedInOnTheLastUsedCardOnlySignsOut) {
    stub->handler = [](const StubRequest&) { return json(R"({"code":"-2"})"); };
    signIn("T1");
    CallPtr call = post(VantoroHttpClient::shareClient(), "/card/getlastusedcard.json");
    // The call is never answered, so waiting on it would only run into the limit; the session
    // state is the sign that the reply came in.
    ASSERT_TRUE(kit::test::waitUntil([] { return !session::UserCenter::shareCenter().isLogined(); }));
    // A later request proves the first reply has been handled.
    stub->handler = [](const StubRequest&) { return json(R"({"code":0})"); };
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/a.json")));
    EXPECT_FALSE(call->done());
    EXPECT_TRUE(ui.pages.isEmpty());
}

// The caller gets -6 straight away and the pages change at once, S10000 and then S10017. Only the
// alert is put off.
TEST_F(VantoroHttpClientTest, SignedInElsewhereAnswersAtOnceAndAlertsASecondLater) {
    stub->handler = [](const StubRequest&) { return json(R"({"code":-6})"); };
    signIn("T1");
    CallPtr call = post(VantoroHttpClient::shareClient(), "/order/list.json");
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), -6);
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    EXPECT_EQ(ui.pages, (QStringList{"S10000", "S10017"}));
    EXPECT_TRUE(ui.systemAlerts.isEmpty());
    kit::test::advance(0.9);
    EXPECT_TRUE(ui.systemAlerts.isEmpty());
    // 0.9 + 0.2 = 1.1 seconds in total, just past the one-second delay, so the alert is pinned
    // between the two checks.
    kit::test::advance(0.2);
    ASSERT_EQ(ui.systemAlerts.size(), 1);
    EXPECT_EQ(ui.systemAlerts[0].title, QString());
    EXPECT_EQ(ui.systemAlerts[0].message,
              QString("你的账号已经在其他设备登录，请注意账号安全。如果这不是你的操作，你的密码可能已泄露，请及时修改密码。"));
    EXPECT_EQ(ui.systemAlerts[0].left, QString("好"));
}

// The main clients only show an error text for -4 and then pass the envelope on; the forced store
// check belongs to the upload client.
TEST_F(VantoroHttpClientTest, VersionTooLowShowsItsErrorAndStillAnswers) {
    stub->handler = [](const StubRequest&) { return json(R"({"code":-4})"); };
    CallPtr call = post(VantoroHttpClient::shareClient(), "/a.json");
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), -4);
    EXPECT_EQ(ui.errors, QStringList{"您的版本过低,已经无法使用,请立即更新!"});
}

// With the gate closed, POST returns null and drops the request without calling back, not even
// with an error envelope. Code that waits for the callback would wait for good.
TEST_F(VantoroHttpClientTest, ClosedGateSendsNothingAndNeverAnswers) {
    // The cast gives both list entries the same pointer type, which the braced list needs for its
    // element type to be deduced.
    for (VantoroHttpClient* client : {&VantoroHttpClient::shareClient(),
                                      static_cast<VantoroHttpClient*>(&VantoroHttpClientNew::shareClient())}) {
        client->setAppVersionTooLow(true);
        auto call = std::make_shared<Call>();
        EXPECT_EQ(client->POST("/a.json", QVariantMap{}, recorder(call)), nullptr);
        // A condition that never holds makes this a plain wait, giving a wrongly sent request time
        // to reach the stub.
        kit::test::waitUntil([] { return false; }, 150);
        // Well past the one-minute timeout, so a request that was merely stuck would have answered
        // by now.
        kit::test::advance(120);
        EXPECT_FALSE(call->done());
    }
    EXPECT_TRUE(stub->requests.isEmpty());
}

TEST_F(VantoroHttpClientTest, TheSignedInElsewhereAlertIsTheSystemAlertByDefault) {
    // The history is counted below, so alerts left by earlier tests have to go first.
    kit::AlertController::resetAll();
    // Drops the fixture's recording hooks, so the alert takes the default way to
    // kit::AlertController instead of landing in ui.systemAlerts.
    net::NetUI::reset();
    stub->handler = [](const StubRequest&) { return json(R"({"code":-6})"); };
    // Nobody signs in during this test; the alert for -6 does not depend on there having been a
    // session.
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/a.json")));
    kit::test::advance(1);
    const auto history = kit::AlertController::history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(history[0].title.isEmpty());
    EXPECT_EQ(history[0].buttons, QStringList{"好"});
    EXPECT_TRUE(history[0].message.startsWith("你的账号已经在其他设备登录"));
    kit::AlertController::resetAll();
}

// The hook gives up one request per client, the newest. The older /1.json stays open and still
// gets its normal answer after the release.
TEST_F(VantoroHttpClientTest, AScreenLeavingCancelsTheLastRequestOfBothMainClients) {
    stub->handler = [](const StubRequest&) { StubReply r; r.hold = true; return r; };
    CallPtr first = post(VantoroHttpClient::shareClient(), "/1.json");
    CallPtr last = post(VantoroHttpClient::shareClient(), "/2.json");
    CallPtr second = post(VantoroHttpClientNew::shareClient(), "/3.json");
    ASSERT_TRUE(waitRequests(3));
    // The accessor returns the hook and the second pair of parentheses runs it; nullptr stands for
    // no particular screen.
    app::AppHooks::cancelLastMainRequests()(nullptr);
    ASSERT_TRUE(wait(last) && wait(second));
    EXPECT_EQ(last->result->codeValue(), -9999);
    EXPECT_EQ(second->result->codeValue(), -9999);
    EXPECT_FALSE(first->done());
    stub->release();
    ASSERT_TRUE(wait(first));
    EXPECT_EQ(first->result->codeValue(), 0);
}

// Each request belongs to the screen it was made for (the requester at the
// time); a screen leaving gives up only its own newest request of each main
// client, never a newer one of the screen that comes next.
TEST_F(VantoroHttpClientTest, AScreenLeavingCancelsOnlyItsOwnLastRequestOfEachMainClient) {
    stub->handler = [](const StubRequest&) { StubReply r; r.hold = true; return r; };
    const auto list = std::make_shared<app::PMViewController>();
    const auto detail = std::make_shared<app::PMViewController>();
    // Held as a kit::ViewController pointer before it becomes void*, because under multiple
    // inheritance a derived pointer and its base pointer can hold different addresses, and owners
    // are told apart by address.
    const kit::ViewController* onTop = list.get();
    const auto savedRequester = net::ClientHooks::requester();
    // Captures onTop by reference, so moving that pointer to another screen changes the owner of
    // the requests posted afterwards.
    net::ClientHooks::requester() = [&onTop] { return static_cast<const void*>(onTop); };
    CallPtr listFirst = post(VantoroHttpClient::shareClient(), "/1.json");
    CallPtr listLast = post(VantoroHttpClient::shareClient(), "/2.json");
    CallPtr listSecond = post(VantoroHttpClientNew::shareClient(), "/3.json");
    onTop = detail.get();
    CallPtr detailMain = post(VantoroHttpClient::shareClient(), "/4.json");
    CallPtr detailSecond = post(VantoroHttpClientNew::shareClient(), "/5.json");
    ASSERT_TRUE(waitRequests(5));

    // The detail screen's /4.json and /5.json are the newest by now. Leaving the list must reach
    // past them to /2.json and /3.json, and must not touch the list's older /1.json.
    app::AppHooks::cancelLastMainRequests()(list.get());
    ASSERT_TRUE(wait(listLast) && wait(listSecond));
    EXPECT_EQ(listLast->result->codeValue(), -9999);
    EXPECT_EQ(listSecond->result->codeValue(), -9999);
    for (const CallPtr& running : {listFirst, detailMain, detailSecond}) EXPECT_FALSE(running->done());

    stub->release();
    for (const CallPtr& answered : {listFirst, detailMain, detailSecond}) {
        ASSERT_TRUE(wait(answered));
        EXPECT_EQ(answered->result->codeValue(), 0);
    }
    // The hook refers to the local onTop, so it must not stay installed once this test returns.
    net::ClientHooks::requester() = savedRequester;
}

// The clients know the login session only through the provider they are
// handed: its token signs, and a session code ends the session it gives.
TEST_F(VantoroHttpClientTest, TheSessionComesFromTheProviderTheClientsAreHanded) {
    QString token = QStringLiteral("P1");
    int logouts = 0;
    // The first entry supplies the token and the second ends the session, clearing the token just
    // as a real sign-out would. The remaining three are left null, and this test gets by without
    // them.
    net::ClientHooks::setSession({[&] { return token; }, [&] { ++logouts; token = QString(); }, nullptr, nullptr, nullptr});
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/a.json")));
    EXPECT_EQ(stub->requests[0].header("authentication"), QString("P1"));
    EXPECT_EQ(signedDigest(stub->requests[0].header("sign")), md5("{}_P1"));
    // The user centre never signed in, yet the request carried P1, so the token can only have come
    // from the provider.
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());

    stub->handler = [](const StubRequest&) { return json(R"({"code":-2})"); };
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/b.json")));
    // The first -2 finds the token P1 and ends the session. The second, for /c.json, finds none,
    // so the count stays at 1.
    EXPECT_EQ(logouts, 1);
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/c.json")));
    EXPECT_EQ(logouts, 1);   // nobody signed in any more: nothing to end
    EXPECT_FALSE(stub->requests[2].has("authentication"));

    // Without a provider nobody is signed in.
    net::ClientHooks::setSession({});
    ASSERT_TRUE(wait(post(VantoroHttpClient::shareClient(), "/d.json")));
    EXPECT_FALSE(stub->requests[3].has("authentication"));
    // The provider is static and would stay empty for whatever runs next, so the app's own
    // connection is made again.
    app::AppHooks::connectClients();
}

// At a launch the stored record is read on the save queue; requests made
// meanwhile wait in their queues and then go out, with the token the session
// has by then (the stored one, or none when the session ended while it was
// read).
TEST_F(VantoroHttpClientTest, RequestsMadeWhileTheRecordIsReadWaitForIt) {
    const struct {
        const char* name;
        bool signOutWhileReading;
        QString expectedToken;   // null: no header
    } cases[] = {
        {"the stored token", false, QStringLiteral("T0K")},
        {"signed out while the record was read", true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("T0K");
        // Starts the session afresh with T0K still in the stored record, which puts the test at
        // the moment of a launch.
        restart();
        // The stub's list carries over from one case to the next, while exactly three requests are
        // expected in each.
        stub->requests.clear();
        auto& center = session::UserCenter::shareCenter();
        // The read waits behind this until the test lets it go.
        QSemaphore hold;
        // The semaphore starts at zero, so this task blocks the serial save queue until release().
        // It has to be queued before loadAhead, or the read could finish before the requests are
        // made.
        center.saveQueue().async([&hold] { hold.acquire(); });
        center.loadAhead();
        EXPECT_FALSE(center.isLoaded());
        auto& main = VantoroHttpClient::shareClient();
        // The three posts differ in body (a map, the default "{}" and none), so the sign check
        // below covers each form after the wait.
        auto a = post(main, "/a.json", QVariantMap{{"n", 1}});
        auto b = post(VantoroHttpClientNew::shareClient(), "/b.json");
        auto c2 = post(main, "/c.json", std::nullopt);
        // (Not waitUntil: it waits for the serial queues, one of which is held.)
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(stub->requests.isEmpty()) << "nothing goes out before the record is read";
        // The session ends while the read is still pending. The record read afterwards still holds
        // T0K, and it must not bring the session back.
        if (c.signOutWhileReading) center.clearUserState();
        // Has to come before the waits: the requests need the record, and the record needs the
        // save queue.
        hold.release();
        ASSERT_TRUE(wait(a) && wait(b) && wait(c2));
        ASSERT_EQ(stub->requests.size(), 3);
        QStringList mainOrder;
        for (const StubRequest& r : stub->requests) {
            SCOPED_TRACE(r.target.toStdString());
            if (r.target != "/b.json") mainOrder << QString::fromLatin1(r.target);
            if (c.expectedToken.isNull()) EXPECT_FALSE(r.has("authentication"));
            else EXPECT_EQ(r.header("authentication"), c.expectedToken);
            // In the first case the signed text ends in "_T0K", in the second in "_". No token was
            // loaded when the requests were made, so a match shows that signing happens after the
            // wait and not at the time of the post.
            const QByteArray tail = c.expectedToken.isNull() ? QByteArray("_") : "_" + c.expectedToken.toUtf8();
            EXPECT_EQ(signedDigest(r.header("sign")), md5(r.body + tail));
        }
        // The client runs several requests at once, each over a connection
        // of its own, so which of the two reaches the back-end first is the
        // connections' race, not the queue's order.
        mainOrder.sort();
        EXPECT_EQ(mainOrder, (QStringList{"/a.json", "/c.json"}));
        EXPECT_TRUE(center.isLoaded());
        EXPECT_EQ(center.isLogined(), !c.expectedToken.isNull());
    }
}
