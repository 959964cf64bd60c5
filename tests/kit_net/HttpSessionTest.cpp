/*
 * Sends requests through HttpSession to a local HTTPS server and checks what reaches the wire,
 * what the HttpResult carries, and how connections are trusted, shared and given up. A test
 * scripts the replies through server.handler; a held reply keeps its request in flight until
 * release(), which lets the test cancel, queue or time out at a known point. run() covers the
 * simple path of one request and one completion, while tests of overlapping requests call send()
 * and wait on their own counters. The fixture names the trusted authority before each test, and
 * tests that change it rely on that being set again for the next one.
 */
#include "kit/testing/TestHttpsServer.h"

#include "kit/foundation/Bundle.h"
#include "kit/net/HttpSession.h"
#include "kit/testing/Testing.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace kit;
using kit::test::CannedReply;
using kit::test::ReceivedRequest;
using kit::test::TestHttpsServer;

namespace {

class HttpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting outlives a test, so it is written again here each time; some tests below
        // replace it.
        Settings::set(QStringLiteral("extraCAFile"), TestHttpsServer::certsDir() + QStringLiteral("/ca.pem"));
    }

    // Sends and waits for the completion; fails the test when none comes.
    HttpResult run(HttpSession& session, HttpRequest request) {
        std::optional<HttpResult> result;
        int calls = 0;
        session.send(std::move(request), [&](const HttpResult& r) { result = r; ++calls; });
        EXPECT_TRUE(kit::test::waitUntil([&] { return result.has_value(); }));
        // Waiting ends at the first completion, so events get a further chance to run here; a
        // second completion would then raise calls to 2.
        kit::test::settle();
        EXPECT_EQ(calls, 1);
        // Without a completion the test has already failed; a default result lets it go on instead
        // of throwing on an empty optional.
        return result.value_or(HttpResult{});
    }

    static HttpRequest postTo(const QUrl& url, const QByteArray& body) {
        HttpRequest r;
        r.method = HttpRequest::Method::Post;
        r.url = url;
        r.body = body;
        return r;
    }
};

TEST_F(HttpSessionTest, PostCarriesExactBodyAndHeadersAndHandsOnTheJsonReply) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) {
        return CannedReply{200, "application/json; charset=utf-8", R"({"code":"0","items":[1,2]})"};
    };
    HttpSession session(server.url());
    // The request below sets "user-agent" in lower case, so replacing this default depends on
    // names being matched without regard to case.
    session.setDefaultHeaders({{"User-Agent", "default-agent"}, {"X-Default", "kept"}});

    // Key order and spacing of the body matter to a signature over it.
    const QByteArray body = R"({"b":1,  "a":"中文"})";
    // The relative path is resolved against the session's base address and arrives as
    // /user/login.json.
    HttpRequest req = postTo(session.resolve(QStringLiteral("user/login.json")), body);
    req.headers = {{"user-agent", "iphone"}, {"Content-Type", "application/json; charset=utf-8"},
                   {"sign", "abc=="}};
    HttpResult r = run(session, req);

    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.contentType, QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(r.json.toMap().value("code").toString(), QStringLiteral("0"));
    EXPECT_EQ(r.json.toMap().value("items").toList().size(), 2);

    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& got = server.requests.first();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/user/login.json");
    // Compared byte for byte: parsing the JSON and writing it again would lose the double space
    // and change the order of the keys.
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.headers.value("user-agent"), "iphone");   // the caller's wins
    EXPECT_EQ(got.headers.value("x-default"), "kept");
    EXPECT_EQ(got.headers.value("sign"), "abc==");
    EXPECT_EQ(got.headers.value("content-type"), "application/json; charset=utf-8");
    // Neither the session defaults nor the request set this field here, so it has to be added on
    // the way out.
    EXPECT_TRUE(got.headers.contains("accept-language"));
}

// Late header fields are worked out as their request starts: a request
// waiting behind another is not worked on until it goes out, and one
// cancelled before it starts never is.
TEST_F(HttpSessionTest, LateHeadersAreWorkedOutAsTheRequestStarts) {
    TestHttpsServer server;
    // Replies are held, so the first request occupies the single slot until release().
    server.handler = [](const ReceivedRequest&) { return CannedReply{200, "application/json", "{}", true}; };
    HttpSession session(server.url());
    session.setMaxConcurrentOperations(1);
    session.setDefaultHeaders({{"X-Default", "default"}});
    QStringList worked;
    // Builds a callback that notes its label when it runs, so the worked list shows which fields
    // were computed and in what order.
    auto late = [&worked](QString name, QString value) {
        return [&worked, name, value] {
            worked << name;
            return value;
        };
    };
    HttpRequest first = postTo(server.url("/1"), "{}");
    first.headers = {{"Sign", "early"}, {"X-Kept", "kept"}};
    // The three cases are a late value over the request's own "Sign", one over a session default,
    // and a null one that must leave "kept" alone.
    first.lateHeaders = {{"sign", late("1 sign", "late==")},
                         {"x-default", late("1 default", "replaced")},
                         {"x-kept", late("1 none", QString())}};
    HttpRequest second = postTo(server.url("/2"), "{}");
    second.lateHeaders = {{"sign", late("2 sign", "second==")}};
    HttpRequest third = postTo(server.url("/3"), "{}");
    third.lateHeaders = {{"sign", late("3 sign", "never")}};
    int done = 0;
    session.send(first, [&](const HttpResult&) { ++done; });
    auto waiting = session.send(second, [&](const HttpResult&) { ++done; });
    auto cancelled = session.send(third, [&](const HttpResult&) { ++done; });

    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    // The second and third requests are already queued here, yet none of their callbacks has run.
    EXPECT_EQ(worked, (QStringList{"1 sign", "1 default", "1 none"}));   // by name
    cancelled->cancel();
    // Answering the first request frees the slot; a held count of 1 below then means that the
    // second one has arrived.
    server.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    server.release();
    // The cancelled request is counted as well: it completes although it was never sent.
    ASSERT_TRUE(kit::test::waitUntil([&] { return done == 3; }));
    // "3 sign" is missing because the third request was cancelled while it waited.
    EXPECT_EQ(worked, (QStringList{"1 sign", "1 default", "1 none", "2 sign"}));

    ASSERT_EQ(server.requests.size(), 2);
    const auto& got = server.requests[0].headers;
    EXPECT_EQ(got.value("sign"), "late==");
    EXPECT_EQ(got.value("x-default"), "replaced");
    EXPECT_EQ(got.value("x-kept"), "kept") << "a null late value leaves the field as it was";
    EXPECT_EQ(server.requests[1].headers.value("sign"), "second==");
}

TEST_F(HttpSessionTest, PostWithoutBodySendsNoneAndGetSendsWhatItIsGiven) {
    // No handler is set, so the ok() checks below rely on the server's default reply being one the
    // session accepts.
    TestHttpsServer server;
    HttpSession session(server.url());
    HttpRequest post;
    post.method = HttpRequest::Method::Post;
    post.url = session.resolve(QStringLiteral("a.json"));
    EXPECT_TRUE(run(session, post).ok());
    HttpRequest get;
    // The method is left alone, and the server sees GET, so that is the default.
    get.url = session.resolve(QStringLiteral("b.json?x=1"));
    EXPECT_TRUE(run(session, get).ok());
    HttpRequest getWithBody = get;
    getWithBody.body = QByteArray("{\"k\":1}");
    EXPECT_TRUE(run(session, getWithBody).ok());
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[2].method, "GET");
    EXPECT_EQ(server.requests[2].body, "{\"k\":1}");
    EXPECT_TRUE(server.requests[0].body.isEmpty());
    // The fallback "0" lets two forms pass: a missing content-length and an explicit zero.
    EXPECT_EQ(server.requests[0].headers.value("content-length", "0"), "0");
    EXPECT_EQ(server.requests[1].method, "GET");
    EXPECT_EQ(server.requests[1].target, "/b.json?x=1");
}

TEST_F(HttpSessionTest, UntrustedCertificateIsATransportFailureNotACancel) {
    // This certificate comes from an authority that the file named in SetUp does not vouch for.
    TestHttpsServer server(QStringLiteral("other"));
    HttpSession session(server.url());
    HttpResult r = run(session, postTo(server.url("/x"), "{}"));
    EXPECT_EQ(r.error, HttpResult::Error::Tls);
    EXPECT_TRUE(r.isFailure());
    EXPECT_FALSE(r.isCancelled());
    EXPECT_FALSE(r.hasResponse());
    // The handshake fails before any HTTP is sent, so the server must not have seen the request.
    EXPECT_TRUE(server.requests.isEmpty());
    // The count is waited for, since the server notes a failed handshake on its own side and may
    // do so after the client has reported its error.
    EXPECT_TRUE(kit::test::waitUntil([&] { return server.handshakeFailures == 2; }))
        << "tried with the back-end's authority, then with the system's besides: " << server.handshakeFailures;
}

TEST_F(HttpSessionTest, WithoutTheExtraAuthorityTheSandboxCertificateIsRefused) {
    // Takes back what SetUp configured, so the same certificate that other tests accept has no
    // known authority here.
    Settings::set(QStringLiteral("extraCAFile"), QString());
    TestHttpsServer server;
    HttpSession session(server.url());
    EXPECT_EQ(run(session, postTo(server.url("/x"), "{}")).error, HttpResult::Error::Tls);
}

// A request cancelled while its connection is still in the TLS handshake
// leaves that handshake to the connection; requests the session makes right
// after it still reach the server.
TEST_F(HttpSessionTest, ACancelDuringTheHandshakeDoesNotFailTheNextRequests) {
    // The round number is also the length of the pause before the cancel, so the eight rounds hit
    // different moments of the handshake.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TestHttpsServer server;   // new connections each round
        HttpSession session(server.url());
        for (int i = 0; i < 3; ++i) session.send(postTo(server.url("/gone"), "{}"), [](const HttpResult&) {});
        // A condition that never holds turns waitUntil() into a pause that keeps events running;
        // its result is of no interest.
        kit::test::waitUntil([] { return false; }, round);   // into the handshake, by turns
        session.cancelAllOperations();
        // The vector has its full size from the start, because the callbacks keep references to
        // its slots and growing it would move them.
        std::vector<std::optional<HttpResult>> results(3);
        for (auto& slot : results) session.send(postTo(server.url("/next"), "{}"), [&slot](const HttpResult& r) { slot = r; });
        ASSERT_TRUE(kit::test::waitUntil([&] {
            return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
        }));
        for (const auto& r : results) EXPECT_TRUE(r->ok()) << r->errorMessage.toStdString();
    }
}

// Requests cancelled while their connection is still being opened must not
// use up the connections a host may have: a peer that never finishes the
// handshake holds each of them, and a later request still gets through to
// a connection of its own.
TEST_F(HttpSessionTest, RequestsCancelledWhileConnectingLeaveRoomForTheNextOne) {
    // A plain TCP listener that accepts connections but never speaks TLS, so a client stays stuck
    // in its handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held.append(s);   // never answers
    });
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort()));
    HttpSession session(url);
    // Each round leaves one more cancelled connection stuck in its handshake. If those still
    // counted against the host's limit, the request after the loop would get no connection.
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        HttpOperationPtr op = session.send(postTo(url, "{}"), [](const HttpResult&) {});
        // At least i and not exactly i, as it does no harm here if more connections were opened
        // than requests sent.
        ASSERT_TRUE(kit::test::waitUntil([&] { return held.size() >= i; }, 10000));
        kit::test::waitUntil([] { return false; }, 50);   // the hello is on its way
        op->cancel();
        kit::test::settle();
    }
    // No answer can come from this peer, so the proof is a seventh connection and not a result.
    session.send(postTo(url, "{}"), [](const HttpResult&) {});
    EXPECT_TRUE(kit::test::waitUntil([&] { return held.size() >= 7; }, 10000))
        << "connections opened: " << held.size();
    // The last request is still pending; it is ended and its events are run before the sockets and
    // the session go away.
    session.cancelAllOperations();
    kit::test::settle();
    // The sockets are children of the listener. Deleting them here detaches them first, so its
    // destructor does not delete them again.
    qDeleteAll(held);
}

// A request whose connection the peer dropped is sent again by the network
// stack on a new connection; cancelled while that goes on, it must not leave
// the connection it was being sent on in the way of the next request.
TEST_F(HttpSessionTest, ARequestCancelledWhileItIsSentAgainDoesNotHoldUpTheNext) {
    // The pause before the cancel grows from 0 to 11 over the rounds, to catch the resend at
    // different stages.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TestHttpsServer server;   // new connections each round
        server.handler = [](const ReceivedRequest& r) {
            CannedReply reply;
            // The choice goes by path, so a repeat of the first request is dropped again while
            // /next gets a normal reply.
            reply.drop = r.path() == "/dropped";
            return reply;
        };
        HttpSession session(server.url());
        HttpOperationPtr op = session.send(postTo(server.url("/dropped"), "{}"), [](const HttpResult&) {});
        // Once the request is listed the server has read it, so the drop and the resend come
        // around this moment.
        ASSERT_TRUE(kit::test::waitUntil([&] { return !server.requests.isEmpty(); }, 10000));
        kit::test::waitUntil([] { return false; }, round);   // into sending it again, by turns
        op->cancel();
        // run() fails the test if the cancelled request's connection blocks this one and no
        // completion arrives.
        const HttpResult r = run(session, postTo(server.url("/next"), "{}"));
        EXPECT_TRUE(r.ok()) << r.errorMessage.toStdString();
    }
}

// A cancelled request is given up on the wire too: the connection it was
// sent on closes, while another request of the same session goes on.
TEST_F(HttpSessionTest, ACancelledRequestIsGivenUpOnTheWire) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) {
        CannedReply reply;
        reply.hold = true;
        return reply;
    };
    HttpSession session(server.url());
    std::optional<HttpResult> other;
    HttpOperationPtr cancelled = session.send(postTo(server.url("/cancelled"), "{}"), [](const HttpResult&) {});
    session.send(postTo(server.url("/other"), "{}"), [&](const HttpResult& r) { other = r; });
    // Both requests must be on the wire first; cancelling one that was still waiting would not
    // show a connection being closed.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 2; }, 10000));
    cancelled->cancel();
    // The held request stays known to the server, but its connection closes, so the open count
    // falls from 2 to 1.
    EXPECT_TRUE(kit::test::waitUntil([&] { return server.heldOpenCount() == 1; }, 10000))
        << "open connections of held requests: " << server.heldOpenCount();
    server.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return other.has_value(); }, 10000));
    // The surviving request gets its held reply, so the cancel closed one connection and not the
    // whole session.
    EXPECT_TRUE(other->ok()) << other->errorMessage.toStdString();
}

// Sessions share the connections they keep alive: a request of one session
// goes over the connection another session opened to that host.
TEST_F(HttpSessionTest, SessionsShareKeptAliveConnectionsToAHost) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) { return CannedReply{}; };
    HttpSession first(server.url());
    HttpSession second(server.url());
    // run() waits for the answer before the next request goes out, so one connection can be enough
    // for the three.
    EXPECT_TRUE(run(first, postTo(server.url("/a"), "{}")).ok());
    EXPECT_TRUE(run(second, postTo(server.url("/b"), "{}")).ok());
    EXPECT_TRUE(run(first, postTo(server.url("/c"), "{}")).ok());
    EXPECT_EQ(server.requests.size(), 3);
    // Three requests from two sessions over one connection; a pool per session would have made
    // this 2.
    EXPECT_EQ(server.connectionCount(), 1);
}

// Requests made together go out side by side over connections of their own;
// the requests after them go over those kept-alive connections again.
TEST_F(HttpSessionTest, ConnectionsOpenedForRequestsMadeTogetherAreKeptForTheNextOnes) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest& r) {
        CannedReply reply;
        // Holding the three replies keeps their connections busy at the same time, so none can be
        // reused by another of the group.
        reply.hold = r.path() == "/together";
        return reply;
    };
    HttpSession session(server.url());
    int done = 0;
    for (int i = 0; i < 3; ++i) session.send(postTo(server.url("/together"), "{}"), [&](const HttpResult&) { ++done; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 3; }, 10000)) << server.heldCount();
    server.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return done == 3; }, 10000));
    EXPECT_EQ(server.connectionCount(), 3);
    // These run one after another without being held, so a free kept-alive connection is there for
    // each of them.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(run(session, postTo(server.url("/after"), "{}")).ok());
    EXPECT_EQ(server.connectionCount(), 3) << "later requests opened connections of their own";
}

// A body reader reads accepted bodies on a worker; its value comes with the
// result. Bodies not accepted are not read.
TEST_F(HttpSessionTest, ABodyReaderReadsAcceptedBodiesOffTheMainThread) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest& r) {
        CannedReply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "abc";
        if (r.path() == "/missing") reply.status = 404;
        return reply;
    };
    HttpSession session(server.url());
    // An empty list switches the content type check off; the octet-stream reply below would
    // otherwise need to be listed.
    session.setAcceptedContentTypes({});
    QList<QThread*> readOn;
    // The list is filled on the worker but looked at only after run() has returned with the
    // completion, so there is no lock around it.
    session.setBodyReader([&readOn](const QByteArray& body) {
        readOn << QThread::currentThread();
        return QVariant(body.toUpper());
    });
    HttpRequest get;
    get.url = server.url("/ok");
    const HttpResult read = run(session, get);
    ASSERT_TRUE(read.ok()) << read.errorMessage.toStdString();
    // The reader's value comes beside the raw body and does not replace it: "ABC" in value, "abc"
    // in body.
    EXPECT_EQ(read.value.toByteArray(), "ABC");
    EXPECT_EQ(read.body, "abc");
    ASSERT_EQ(readOn.size(), 1);
    EXPECT_NE(readOn.first(), QThread::currentThread());

    get.url = server.url("/missing");
    const HttpResult missing = run(session, get);
    // A 404 is turned down by its status before the reader gets the body, so value stays invalid
    // and the count stays at 1.
    EXPECT_EQ(missing.error, HttpResult::Error::Status);
    EXPECT_FALSE(missing.value.isValid());
    EXPECT_EQ(readOn.size(), 1) << "a body that was not accepted was read";
}

// Requests a peer never answers hold only connections of their own: another
// session's request to the same peer still goes out at once and is answered,
// however many are held (more than a host's share of shared connections).
TEST_F(HttpSessionTest, RequestsAPeerHoldsDoNotHoldUpAnotherSessionsRequests) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest& r) {
        CannedReply reply;
        reply.hold = r.path() == "/held";
        return reply;
    };
    HttpSession holding(server.url());
    // The limit is raised to the number of requests, so that none of the eight waits in the
    // session's own queue.
    holding.setMaxConcurrentOperations(8);
    int heldDone = 0;
    for (int i = 0; i < 8; ++i) holding.send(postTo(server.url("/held"), "{}"), [&](const HttpResult&) { ++heldDone; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 8; }, 10000)) << server.heldCount();

    HttpSession other(server.url());
    // The eight replies are still held at this point, so an answer here shows that this request
    // did not have to wait for them.
    const HttpResult r = run(other, postTo(server.url("/answered"), "{}"));
    EXPECT_TRUE(r.ok()) << r.errorMessage.toStdString();

    // The held requests are answered and waited for before the test ends, because their callbacks
    // write to the local heldDone.
    server.release();
    EXPECT_TRUE(kit::test::waitUntil([&] { return heldDone == 8; }, 10000)) << heldDone;
}

// A connection verified under the authorities trusted before is not used
// once they change: the next request is verified afresh, and fails here.
TEST_F(HttpSessionTest, AKeptConnectionIsNotUsedAgainOnceTheTrustedAuthoritiesChange) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) { return CannedReply{}; };
    HttpSession session(server.url());
    // Leaves a verified, kept-alive connection behind, which the second request could use if trust
    // were not looked at again.
    ASSERT_TRUE(run(session, postTo(server.url("/a"), "{}")).ok());
    // This authority did not issue the server's certificate, so a fresh handshake has to fail.
    Settings::set(QStringLiteral("extraCAFile"), TestHttpsServer::certsDir() + QStringLiteral("/other-ca.pem"));
    const HttpResult r = run(session, postTo(server.url("/b"), "{}"));
    EXPECT_EQ(r.error, HttpResult::Error::Tls) << r.errorMessage.toStdString();
    // Reusing the old connection would have delivered /b and made this 2.
    EXPECT_EQ(server.requests.size(), 1);
}

// The extra authority vouches for the names its certificate carries, and
// only where the handshake's own check failed for want of that authority.
TEST_F(HttpSessionTest, TheExtraAuthorityIsTrustedOnlyForTheNamesOfItsCertificate) {
    struct Case {
        const char* name;
        QString cert;
        QHostAddress address;
        bool trusted;
    };
    // The first two cases use the same certificate and authority and differ just in the address,
    // so the name check alone decides between them. The third has a matching address but an
    // unknown authority.
    const QList<Case> cases = {
        {"named address", QStringLiteral("server"), QHostAddress(QStringLiteral("127.0.0.1")), true},
        {"loopback address the certificate does not name", QStringLiteral("server"), QHostAddress(QStringLiteral("127.0.0.2")), false},
        {"certificate of an unknown authority", QStringLiteral("other"), QHostAddress(QStringLiteral("127.0.0.1")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its request list starts out empty.
        TestHttpsServer server(c.cert, true, c.address);
        HttpSession session(server.url());
        const HttpResult r = run(session, postTo(server.url("/x"), "{}"));
        if (c.trusted) {
            EXPECT_TRUE(r.ok()) << r.errorMessage.toStdString();
            EXPECT_EQ(server.requests.size(), 1);
        } else {
            EXPECT_EQ(r.error, HttpResult::Error::Tls) << r.errorMessage.toStdString();
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}

TEST_F(HttpSessionTest, RepliesThatAreNotAcceptedFail) {
    struct Case {
        const char* name;
        CannedReply reply;
        QStringList accepted;   // empty: session default
        HttpResult::Error expected;
    };
    // The cases show which check speaks first: a 500 with valid JSON fails on its status, and
    // text/plain fails on its type although "{}" would parse. A bare 42 counts as JSON, and a
    // charset after the type does not spoil the match.
    const QList<Case> cases = {
        {"status 500 with JSON", {500, "application/json", "{}"}, {}, HttpResult::Error::Status},
        {"status 404", {404, "application/json", "{}"}, {}, HttpResult::Error::Status},
        {"plain text", {200, "text/plain", "{}"}, {}, HttpResult::Error::ContentType},
        {"html by default", {200, "text/html", "{}"}, {}, HttpResult::Error::ContentType},
        {"unparsable", {200, "application/json", "{\"a\":"}, {}, HttpResult::Error::Parse},
        {"empty body", {200, "application/json", ""}, {}, HttpResult::Error::Parse},
        {"text/json fragment", {200, "text/json", "42"}, {}, HttpResult::Error::None},
        {"text/javascript", {200, "text/javascript", "[1]"}, {}, HttpResult::Error::None},
        {"html when accepted", {200, "text/html; charset=UTF-8", "{\"code\":0}"},
         {"application/json", "text/json", "text/javascript", "text/html"}, HttpResult::Error::None},
    };
    TestHttpsServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler refers to the current case and is replaced on each pass, before a new
        // request is sent.
        server.handler = [&](const ReceivedRequest&) { return c.reply; };
        HttpSession session(server.url());
        // Cases with an empty list leave the session's default types in force, which is what "html
        // by default" tests.
        if (!c.accepted.isEmpty()) session.setAcceptedContentTypes(c.accepted);
        HttpResult r = run(session, postTo(server.url("/x"), "{}"));
        EXPECT_EQ(r.error, c.expected) << r.errorMessage.toStdString();
        // The status is filled in for failures too, so a caller can tell a 404 from a 500 under
        // the same error.
        EXPECT_EQ(r.statusCode, c.reply.status);
        EXPECT_EQ(r.body, c.reply.body);   // handed on also on failure
    }
}

TEST_F(HttpSessionTest, CancelLastCancelsOnlyTheLastOperationOfThatSession) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest& req) {
        return CannedReply{200, "application/json", "{\"path\":\"" + req.target + "\"}", true};
    };
    HttpSession a(server.url());
    HttpSession b(server.url());
    QList<std::pair<QString, HttpResult>> done;
    auto* list = &done;
    // The returned callbacks hold their own copies of the list pointer and the name, so they do
    // not depend on record or on its argument.
    auto record = [list](const QString& name) {
        return [list, name](const HttpResult& r) { list->append({name, r}); };
    };
    a.send(postTo(server.url("/a1"), "{}"), record("a1"));
    a.send(postTo(server.url("/a2"), "{}"), record("a2"));
    b.send(postTo(server.url("/b1"), "{}"), record("b1"));
    // With the three replies held, a2 is certainly running and not waiting when it is cancelled.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 3; }));

    a.cancelLastOperation();
    // The operation leaves the count right after the cancel, before events have run.
    EXPECT_EQ(a.operationCount(), 1);
    EXPECT_EQ(b.operationCount(), 1);
    kit::test::settle();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].first, QStringLiteral("a2"));
    EXPECT_TRUE(done[0].second.isCancelled());

    server.release();
    // The held replies complete a1 and b1, which together with the cancelled a2 makes three.
    ASSERT_TRUE(kit::test::waitUntil([&] { return done.size() == 3; }));
    kit::test::settle();
    EXPECT_EQ(done.size(), 3);   // the cancelled one completed once only
    for (const auto& [name, r] : done) {
        if (name == QStringLiteral("a2")) continue;
        EXPECT_TRUE(r.ok()) << name.toStdString();
    }
    a.cancelLastOperation();   // empty queue: nothing happens
    kit::test::settle();
    EXPECT_EQ(done.size(), 3);
}

TEST_F(HttpSessionTest, WaitingOperationsCanBeCancelledBeforeTheyStart) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) { return CannedReply{200, "application/json", "{}", true}; };
    HttpSession session(server.url());
    // One slot, so the second and third requests have to wait while the first one's reply is held.
    session.setMaxConcurrentOperations(1);
    QStringList order;
    auto first = session.send(postTo(server.url("/1"), "{}"), [&](const HttpResult& r) {
        order << (r.ok() ? "1 ok" : "1 failed");
    });
    auto second = session.send(postTo(server.url("/2"), "{}"), [&](const HttpResult& r) {
        order << (r.isCancelled() ? "2 cancelled" : "2 other");
    });
    auto third = session.send(postTo(server.url("/3"), "{}"), [&](const HttpResult& r) {
        order << (r.ok() ? "3 ok" : "3 failed");
    });
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(second->state(), HttpOperation::State::Waiting);
    second->cancel();
    // Cancelling twice must have no further effect; a second completion would add another entry to
    // order.
    second->cancel();
    server.release();
    // The held count reaches 1 again with the third request, as the cancelled second one is passed
    // over.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 1; }));
    server.release();
    ASSERT_TRUE(kit::test::waitUntil([&] { return order.size() == 3; }));
    // The cancel completes before the first reply is released, so its entry comes first although
    // its request was sent second.
    EXPECT_EQ(order, (QStringList{"2 cancelled", "1 ok", "3 ok"}));
    ASSERT_EQ(server.requests.size(), 2);
    // The server received /1 and /3; the request cancelled while waiting never reached it.
    EXPECT_EQ(server.requests[1].target, "/3");

    // Cancel all reaches running and waiting operations alike.
    session.send(postTo(server.url("/4"), "{}"), [&](const HttpResult& r) { order << (r.isCancelled() ? "4 cancelled" : "4 other"); });
    session.send(postTo(server.url("/5"), "{}"), [&](const HttpResult& r) { order << (r.isCancelled() ? "5 cancelled" : "5 other"); });
    // With a limit of 1, the operation for /4 has the slot and the one for /5 is still queued
    // behind it.
    session.cancelAllOperations();
    EXPECT_EQ(session.operationCount(), 0);
    kit::test::settle();
    // Skips the three earlier entries; the rest is sorted because the order of the two
    // cancellations does not matter here.
    QStringList last = order.mid(3);
    last.sort();
    EXPECT_EQ(last, (QStringList{"4 cancelled", "5 cancelled"}));
    // The pause gives a request that had slipped through time to show up in the server's list.
    kit::test::waitUntil([] { return false; }, 100);
    for (const auto& req : server.requests) EXPECT_NE(req.target, "/5");   // never went out
}

TEST_F(HttpSessionTest, TimesOutOnTheKitClock) {
    TestHttpsServer server;
    server.handler = [](const ReceivedRequest&) { return CannedReply{200, "application/json", "{}", true}; };
    HttpSession session(server.url());
    std::optional<HttpResult> slow, quick;
    session.send(postTo(server.url("/slow"), "{}"), [&](const HttpResult& r) { slow = r; });
    HttpRequest q = postTo(server.url("/quick"), "{}");
    // The other request keeps the default timeout, so the two run out at different moments of the
    // same clock.
    q.timeout = 5;
    session.send(q, [&](const HttpResult& r) { quick = r; });
    // Both requests must be under way before the clock moves, so that their timeouts are already
    // running.
    ASSERT_TRUE(kit::test::waitUntil([&] { return server.heldCount() == 2; }));

    // The clock moves to 4.9, just short of the timeout of 5, and then to 5.1, just past it.
    kit::test::advance(4.9);
    EXPECT_FALSE(quick.has_value());
    kit::test::advance(0.2);
    ASSERT_TRUE(quick.has_value());
    EXPECT_EQ(quick->error, HttpResult::Error::TimedOut);
    EXPECT_FALSE(slow.has_value());
    // Adding 54.8 brings the clock to 59.9 and the next step to 60.1, so the default timeout
    // checked here is 60.
    kit::test::advance(54.8);
    EXPECT_FALSE(slow.has_value());
    kit::test::advance(0.2);
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->error, HttpResult::Error::TimedOut);
    EXPECT_TRUE(slow->isFailure());

    // A late answer changes nothing.
    server.release();
    // Leaves time for the released replies to arrive; slow would be overwritten if its callback
    // ran a second time with another outcome.
    kit::test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(slow->error, HttpResult::Error::TimedOut);
}

TEST_F(HttpSessionTest, MultipartUploadArrivesWhole) {
    TestHttpsServer server;
    HttpSession session(server.url());
    session.setAcceptedContentTypes({"application/json", "text/json", "text/javascript", "text/html"});
    QByteArray png;
    // Multiplying by 7, which is odd, runs through all 256 byte values in every 256 steps. The
    // 70000 bytes also go past 64 KiB.
    for (int i = 0; i < 70000; ++i) png += char(i * 7);   // every byte value, "\r\n--" included
    // Ends the file with something that looks like a boundary line, which must arrive as plain
    // content.
    png += "\r\n--Boundary+\r\n";
    std::optional<HttpResult> result;
    session.postMultipart(server.url("/upload/commonupload?type=8"), {{"note", "说明"}},
                          {{"upload", "20260302090000.png", "image/png", png}},
                          {{"Content-Type", "application/json"}, {"authentication", "T0K"}},
                          [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok());

    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& got = server.requests.first();
    EXPECT_EQ(got.target, "/upload/commonupload?type=8");
    EXPECT_EQ(got.headers.value("authentication"), "T0K");
    QByteArray type = got.headers.value("content-type");
    // The caller passed application/json as Content-Type, but the multipart type has to win, since
    // the server cannot split the body without its boundary.
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // The session picks the boundary itself, so it is read from the header and used to build the
    // expected body again.
    QByteArray boundary = type.mid(type.indexOf('=') + 1);
    EXPECT_EQ(got.body, HttpSession::multipartBody({{"note", "说明"}},
                                                   {{"upload", "20260302090000.png", "image/png", png}},
                                                   boundary));
    // The expected body above comes from the same builder, so the layout is also checked against
    // literal text.
    EXPECT_TRUE(got.body.contains("Content-Disposition: form-data; name=\"upload\"; filename=\"20260302090000.png\"\r\n"
                                  "Content-Type: image/png\r\n\r\n"));
    EXPECT_TRUE(got.body.endsWith("--" + boundary + "--\r\n"));
}

TEST_F(HttpSessionTest, FormNamesCannotBreakOutOfTheirHeader) {
    // The file name tries to close its quotes and start a header line of its own. Quote, carriage
    // return and line feed become %22, %0D and %0A, which keeps it within one line.
    QByteArray body = HttpSession::multipartBody({}, {{"f", "a\"\r\nX-Evil: 1.png", "image/png", "x"}}, "B");
    EXPECT_FALSE(body.contains("\r\nX-Evil"));
    EXPECT_TRUE(body.contains("filename=\"a%22%0D%0AX-Evil: 1.png\""));
}

TEST_F(HttpSessionTest, OnlyWebAddressesAreFetched) {
    // No base address is given; the request carries a full address, so none is needed.
    HttpSession session;
    HttpRequest r;
    r.url = QUrl(QStringLiteral("file:///etc/passwd"));
    HttpResult result = run(session, r);
    // The refusal arrives through the normal completion, which run() insists on, and the empty
    // body shows that the local file was not handed over.
    EXPECT_EQ(result.error, HttpResult::Error::Transport);
    EXPECT_TRUE(result.body.isEmpty());
}

} // namespace
