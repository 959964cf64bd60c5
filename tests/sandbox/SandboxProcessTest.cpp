// The sandbox executable as other suites use it: started through
// SandboxProcess, reached over real HTTPS, TCP and the control port; and
// which certificate a sandbox serves from its certificates folder.

#include "ClientSign.h"

#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/testing/Testing.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace sandbox;

namespace {

// Drives a running sandbox through real sockets and judges it by its replies. The fixture's tests
// share one process, and its control port is used both to set up a condition and to read back what
// the sandbox saw. Requests made through the network manager end as an Answer, while malformed,
// pipelined or path-climbing ones are written to a socket by hand. The tests outside the fixture
// start a sandbox of their own, because they vary its options, folders or shutdown. The last test
// returns to the shared process and loads it with several keep-alive connections at once.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
    QVariantMap json() const {
        // A body that does not parse gives an empty map, so a later lookup yields an invalid value
        // and fails its expectation instead of crashing the test.
        const auto v = kit::json::parse(body);
        return v ? v->toMap() : QVariantMap();
    }
};

// The process lives as long as the suite, but the TLS configuration and network manager belong to
// one test, so client connections are not carried from test to test.
class SandboxProcessTest : public ::testing::Test {
protected:
    // The pointer is set before the start is tried, so after a failed start it is not null. That
    // is why SetUp asks isRunning as well as checking the pointer.
    static void SetUpTestSuite() {
        backend = new SandboxProcess();
        QString error;
        if (!backend->start(&error)) FAIL() << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete backend;
        // Cleared so that a repeated run of the suite in the same program cannot meet a dangling
        // pointer.
        backend = nullptr;
    }
    // Faults, clock offsets and switches set through the control port live in the shared process,
    // so the reset has to come before each test. Without it the outcome would depend on the order
    // of the tests.
    void SetUp() override {
        ASSERT_NE(backend, nullptr);
        ASSERT_TRUE(backend->isRunning());
        ASSERT_TRUE(backend->control("POST", QStringLiteral("/ctl/reset")).ok());
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Adds the sandbox's own authority to the default ones and leaves verification on, so the
        // requests pass a real certificate check. The result is not looked at here: an unreadable
        // file shows up later as a failed handshake.
        tls.addCaCertificates(backend->caFile());
        tlsConfig = tls;
    }

    Answer finish(QNetworkReply* reply) {
        // The wait may run out, and that is not reported here. A reply without a response head
        // then has no status attribute, which toInt turns into 0, just as for a connection dropped
        // before an answer.
        kit::test::waitUntil([reply] { return reply->isFinished(); }, 15000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.body = reply->readAll();
        // Everything needed has been copied into the Answer by now. The reply is deleted later
        // from the event loop, the usual way for a QNetworkReply, which may still have events
        // pending.
        reply->deleteLater();
        return a;
    }

    // A POST as the main clients make it.
    Answer post(const QString& path, const QByteArray& body, const QByteArray& signText,
                const QByteArray& dropHeader = {}) {
        // signText is signed as given and is not derived from the body, so a test can make the two
        // disagree. The accepted form is the body followed by an underscore: body "{}" goes with
        // "{}_".
        QNetworkRequest request(QUrl(backend->baseURL() + path));
        request.setSslConfiguration(tlsConfig);
        const QList<QPair<QByteArray, QByteArray>> headers = {
            {"User-Agent", "iphone"}, {"version", "1.0.0"}, {"version-type", "hospital"},
            {"appid", "u_xtr_hxzwzza_neenjxrz"}, {"hospital", "QHEXXGZ_HJGLVUMS_JOPNPN"},
            {"Content-Type", "application/json; charset=utf-8"}, {"sign", testsupport::clientSign(signText)}};
        for (const auto& [name, value] : headers) {
            // With the default empty dropHeader no name matches and the whole list is sent. With
            // "appid" just that header is left out, and the signature stays right.
            if (name != dropHeader) request.setRawHeader(name, value);
        }
        return finish(network.post(request, body));
    }
    Answer get(const QString& pathAndQuery) {
        QNetworkRequest request(QUrl(backend->baseURL() + pathAndQuery));
        request.setSslConfiguration(tlsConfig);
        return finish(network.get(request));
    }

    // Raw bytes over TLS; everything the server sends until it closes.
    QByteArray rawTls(const QByteArray& bytes) {
        QSslSocket socket;
        socket.setSslConfiguration(tlsConfig);
        // Connects by address but has the certificate checked against "localhost", the last
        // argument.
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), backend->httpsPort(), QStringLiteral("localhost"));
        // The marker text does not begin with an HTTP status line, so a caller's startsWith check
        // fails and its message shows what happened.
        if (!kit::test::waitUntil([&] { return socket.isEncrypted(); }, 10000)) return "no handshake";
        socket.write(bytes);
        QByteArray received;
        // The wait ends when the server closes. The bytes must therefore make it close, by being
        // malformed or by asking for Connection: close; a request that leaves the connection open
        // costs the full ten seconds.
        kit::test::waitUntil([&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, 10000);
        // Takes whatever is still in the socket's buffer after the last poll.
        return received + socket.readAll();
    }

    // Static because the suite's set-up and tear-down are static and run with no fixture object.
    // They own the process; tests only borrow it.
    static SandboxProcess* backend;
    QSslConfiguration tlsConfig;
    QNetworkAccessManager network;
};

SandboxProcess* SandboxProcessTest::backend = nullptr;

} // namespace

// Checks one request from both ends: the client's reply, then the sandbox's own record of having
// accepted the signature.
TEST_F(SandboxProcessTest, AnswersASignedPostOverHttps) {
    const Answer a = post(QStringLiteral("/hospital/subhospital/list.json"), "{}", "{}_");
    ASSERT_EQ(a.error, QNetworkReply::NoError) << a.body.constData();
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(a.contentType.startsWith("application/json"));
    const QVariantMap reply = a.json();
    EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    const QVariantList items = reply.value(QStringLiteral("items")).toList();
    // Has to be an ASSERT, since the next line indexes the second item.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[1].toMap().value(QStringLiteral("hospitalName")).toString().endsWith(QStringLiteral("岑渡院区")));

    const auto log = backend->control("GET", QStringLiteral("/ctl/requests?path=/hospital/subhospital/list.json"));
    ASSERT_TRUE(log.ok());
    const QVariantList entries = log.json.toMap().value(QStringLiteral("requests")).toList();
    // An exact count needs a log without the requests of other tests, several of which post to
    // this same path.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toMap().value(QStringLiteral("sign")).toString(), QStringLiteral("ok"));
}

// Each half breaks one thing and leaves the rest right, so a refusal can be put down to that one
// check.
TEST_F(SandboxProcessTest, RefusesATamperedBodyAndAMissingHeader) {
    // The signature is a genuine one for "{}_", but the body sent is {"x":1}, so the two no longer
    // belong together.
    const Answer tampered = post(QStringLiteral("/hospital/subhospital/list.json"), R"({"x":1})", "{}_");
    EXPECT_EQ(tampered.json().value(QStringLiteral("code")), QVariant(QStringLiteral("-1")));
    // A refusal must not carry the data next to its error code.
    EXPECT_FALSE(tampered.json().contains(QStringLiteral("items")));
    // Body and signature match here; the missing appid is the sole difference from an accepted
    // request.
    const Answer noAppId = post(QStringLiteral("/hospital/subhospital/list.json"), "{}", "{}_", "appid");
    EXPECT_EQ(noAppId.json().value(QStringLiteral("code")), QVariant(QStringLiteral("-1")));
    EXPECT_FALSE(noAppId.json().contains(QStringLiteral("items")));
}

// Plants one fault after another on the same path. Those marked once must be used up by the post
// that follows, or they would spoil the next step.
TEST_F(SandboxProcessTest, FaultsReachTheClient) {
    const QString path = QStringLiteral("/hospital/subhospital/list.json");
    // An ASSERT inside a lambda returns from the lambda alone. If planting a fault fails, the
    // failure is recorded and the test carries on with the next post.
    auto fault = [&](QVariantMap spec) {
        spec.insert(QStringLiteral("path"), path);
        ASSERT_TRUE(backend->control("POST", QStringLiteral("/ctl/fault"), spec).ok());
    };
    fault({{"kind", "status"}, {"status", 503}, {"once", true}});
    EXPECT_EQ(post(path, "{}", "{}_").status, 503);

    fault({{"kind", "contentType"}, {"contentType", "text/plain"}, {"once", true}});
    EXPECT_EQ(post(path, "{}", "{}_").contentType, "text/plain");

    // The planted value replaces the whole reply, so an empty list arrives as the two bytes "[]",
    // with no code or items around it.
    fault({{"kind", "reply"}, {"reply", QVariantList{}}, {"once", true}});
    EXPECT_EQ(post(path, "{}", "{}_").body, "[]");

    // 300 ms is far below the 15 seconds finish waits, so the normal answer must still arrive
    // whole.
    fault({{"kind", "delay"}, {"delayMs", 300}, {"once", true}});
    EXPECT_EQ(post(path, "{}", "{}_").json().value(QStringLiteral("code")), QVariant(QStringLiteral("0")));

    // Dropped without an answer, until cleared (the network stack may retry once).
    fault({{"kind", "drop"}});
    // This fault is planted without once: if it were spent by the first attempt, an automatic
    // retry would be answered and the error would not be seen.
    const Answer dropped = post(path, "{}", "{}_");
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    EXPECT_TRUE(dropped.body.isEmpty());
    const auto cleared = backend->control("DELETE", QStringLiteral("/ctl/fault?path=") + path);
    // The reply counts what was removed. At least one is expected, the standing drop fault.
    EXPECT_GE(cleared.json.toMap().value(QStringLiteral("cleared")).toInt(), 1);
    EXPECT_EQ(post(path, "{}", "{}_").status, 200);

    // Sent straight to the control port because the fault helper asserts success, and here a
    // refusal is wanted.
    EXPECT_EQ(backend->control("POST", QStringLiteral("/ctl/fault"), QVariantMap{{"kind", "nonsense"}}).status, 400);
}

// Covers both ends of a connection's life: bytes that cannot be parsed are answered before the
// close, and two requests on one connection are answered in the order sent.
TEST_F(SandboxProcessTest, BadHttpGets400AndKeepAliveServesInOrder) {
    // The blank line at the end completes the head, so the server has a whole request to judge and
    // is not left waiting for more.
    const QByteArray bad = rawTls("THIS IS NOT HTTP\r\n\r\n");
    EXPECT_TRUE(bad.startsWith("HTTP/1.1 400 ")) << bad.constData();

    // Both requests go out in a single write. The first leaves the connection open and the second
    // asks for the close, which is what lets rawTls return.
    const QByteArray two = rawTls("GET /store/lookup?id=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                  "GET /pages/about.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const auto first = two.indexOf("HTTP/1.1 200 ");
    // Searching from first + 1 skips the status line already found. If there was none, first is
    // -1, the search starts at 0 and finds nothing either, and the assertions below stop the test.
    const auto second = two.indexOf("HTTP/1.1 200 ", first + 1);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    // Order is proved by position: the store's field must lie between the two status lines, and
    // the page's markup after the second. Swapped answers would break this.
    EXPECT_GT(two.indexOf("trackViewUrl"), first);
    EXPECT_LT(two.indexOf("trackViewUrl"), second);
    EXPECT_GT(two.indexOf("<html"), second);
}

// Ordinary files come with a type matching their extension and an absent one gives 404, while a
// path that climbs out of the folder gets 403, which tells the two refusals apart.
TEST_F(SandboxProcessTest, ServesStaticFilesAndRefusesTraversal) {
    const Answer page = get(QStringLiteral("/pages/about.html"));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    EXPECT_EQ(get(QStringLiteral("/images/hospital.png")).contentType, "image/png");
    EXPECT_EQ(get(QStringLiteral("/images/none.png")).status, 404);
    // Clients normalise "..", so these go out raw.
    for (const char* target : {"/../backend.json", "/images/../../version.json", "/%2e%2e/backend.json",
                               "/images/%2E%2E/%2E%2E/store.json"}) {
        // The targets cover plain dots, dots after a real folder, and percent-encoded dots in both
        // letter cases. "/images/../../version.json" goes down one level and up two, so it ends
        // above the root.
        const QByteArray answer = rawTls(QByteArray("GET ") + target + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 403 ")) << target << ": " << answer.left(40).constData();
        // The status alone would not show a refusal that still sent file contents, so the answer
        // is searched too.
        EXPECT_FALSE(answer.contains("appId")) << target;
    }
}

// Changes the store record through the control port and looks it up again over HTTPS, so both
// ports must work on the same state.
TEST_F(SandboxProcessTest, StoreLookupAndNearbySearchAnswer) {
    QVariantMap store = get(QStringLiteral("/store/lookup?id=patientapp")).json();
    EXPECT_FALSE(store.value(QStringLiteral("results")).toList().isEmpty());

    ASSERT_TRUE(backend->control("POST", QStringLiteral("/ctl/store"),
                                 QVariantMap{{"version", "9.0"}, {"trackViewUrl", "https://store.example.test/x"}}).ok());
    store = get(QStringLiteral("/store/lookup?id=patientapp")).json();
    // value(0) on an empty list gives an invalid value and then an empty map, so a missing result
    // fails the expectations below without indexing out of range.
    const QVariantMap first = store.value(QStringLiteral("results")).toList().value(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("version")).toString(), QStringLiteral("9.0"));
    EXPECT_EQ(first.value(QStringLiteral("trackViewUrl")).toString(), QStringLiteral("https://store.example.test/x"));
    // "answer" replaces the whole lookup reply with the given value. A string comes back as a JSON
    // string, which is why the expected body includes the quotes.
    ASSERT_TRUE(backend->control("POST", QStringLiteral("/ctl/store"), QVariantMap{{"answer", "not an object"}}).ok());
    EXPECT_EQ(get(QStringLiteral("/store/lookup?id=patientapp")).body, "\"not an object\"");

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("keyword"), QStringLiteral("加油站"));
    query.addQueryItem(QStringLiteral("lat"), QStringLiteral("30.245310"));
    query.addQueryItem(QStringLiteral("lng"), QStringLiteral("120.210845"));
    query.addQueryItem(QStringLiteral("radius"), QStringLiteral("1000"));
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("0"));
    // Fully encoded because the keyword is Chinese and must travel as percent-encoded UTF-8.
    const QVariantMap nearby = get(QStringLiteral("/map/nearby?") + query.toString(QUrl::FullyEncoded)).json();
    // Compared as a variant and not through toInt, which would turn a missing field into 0 and let
    // it pass.
    EXPECT_EQ(nearby.value(QStringLiteral("error")), QVariant(qint64(0)));
    EXPECT_EQ(nearby.value(QStringLiteral("places")).toList().size(), 2);
}

// Walks through the control port in one go. The steps build on each other: the clock and the
// checks are changed early and must be back at their defaults after the reset at the end.
TEST_F(SandboxProcessTest, ControlEndpoints) {
    // No code has been sent to this number since the reset, so there is nothing to show.
    EXPECT_EQ(backend->control("GET", QStringLiteral("/ctl/sms?mobile=13800138000&type=1")).status, 404);
    EXPECT_EQ(backend->control("GET", QStringLiteral("/ctl/nothing")).status, 404);
    // The path exists but not for this method, hence 405 where an unknown path gives 404.
    EXPECT_EQ(backend->control("PUT", QStringLiteral("/ctl/reset")).status, 405);

    const auto clock = backend->control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{"advanceSeconds", 90}});
    ASSERT_TRUE(clock.ok());
    // Seconds go in and milliseconds come out: 90 becomes 90000.
    EXPECT_EQ(clock.json.toMap().value(QStringLiteral("offsetMs")).toLongLong(), 90000);
    // Text in place of a number is refused; it is not read as an advance of 0.
    EXPECT_EQ(backend->control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{"advanceSeconds", "soon"}}).status, 400);

    const auto version = backend->control("POST", QStringLiteral("/ctl/version"),
                                          QVariantMap{{"versionName", "2.10"}, {"lowestVersion", kit::null()}, {"enforceLowest", true}});
    ASSERT_TRUE(version.ok());
    const QVariantMap record = version.json.toMap().value(QStringLiteral("record")).toMap();
    EXPECT_EQ(record.value(QStringLiteral("versionName")).toString(), QStringLiteral("2.10"));
    // A null in the request removes the field from the record, so the key must be gone and not
    // merely empty.
    EXPECT_FALSE(record.contains(QStringLiteral("lowestVersion")));
    EXPECT_TRUE(version.json.toMap().value(QStringLiteral("enforceLowest")).toBool());

    // Only the switch that is named changes: sign goes off and headers stays on.
    const auto checks = backend->control("POST", QStringLiteral("/ctl/checks"), QVariantMap{{"sign", false}});
    EXPECT_FALSE(checks.json.toMap().value(QStringLiteral("sign")).toBool());
    EXPECT_TRUE(checks.json.toMap().value(QStringLiteral("headers")).toBool());
    // The signature covers unrelated text, which the tampering test sees refused. It passes here
    // because that check is off, and the required headers are still sent because theirs is on.
    Answer unsigned_ = post(QStringLiteral("/hospital/subhospital/list.json"), "{}", "something else");
    EXPECT_EQ(unsigned_.json().value(QStringLiteral("code")), QVariant(QStringLiteral("0")));

    // Both calls use the same unknown token. A valid state gives 404 for the token and an unknown
    // state gives 400, so a bad state is reported even when the token does not exist.
    EXPECT_EQ(backend->control("POST", QStringLiteral("/ctl/session"), QVariantMap{{"token", "nope"}, {"state", "expired"}}).status, 404);
    EXPECT_EQ(backend->control("POST", QStringLiteral("/ctl/session"), QVariantMap{{"token", "nope"}, {"state", "asleep"}}).status, 400);

    // A body that is not JSON is refused with a reason.
    QTcpSocket socket;
    // Written to the port by hand because control() takes its body as a map, which cannot express
    // broken JSON.
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend->controlPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The length matches the five bytes of "{oops", so the body is complete and the refusal is
    // about its content.
    socket.write("POST /ctl/fault HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\n{oops");
    QByteArray answer;
    kit::test::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << answer.constData();

    // Reset puts everything back.
    ASSERT_TRUE(backend->control("POST", QStringLiteral("/ctl/reset")).ok());
    // Read back with a GET after the reset, once for the sign switch turned off above and once for
    // the clock moved above.
    const auto after = backend->control("GET", QStringLiteral("/ctl/checks"));
    EXPECT_TRUE(after.json.toMap().value(QStringLiteral("sign")).toBool());
    EXPECT_EQ(backend->control("GET", QStringLiteral("/ctl/clock")).json.toMap().value(QStringLiteral("offsetMs")).toLongLong(), 0);
}

// The push port speaks bare TCP: four bytes go out and the same four must come back.
TEST_F(SandboxProcessTest, PushPortAnswersBeats) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend->pushPort());
    ASSERT_TRUE(kit::test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // The explicit size is needed because the literal starts with a zero byte; without it
    // QByteArray would stop there and send nothing.
    socket.write(QByteArray("\x00\x00\x00\x04", 4));
    QByteArray got;
    // TCP may deliver the answer in pieces, so the bytes are gathered until four are there.
    kit::test::waitUntil([&] {
        got += socket.readAll();
        return got.size() >= 4;
    });
    // Compares everything received, so extra bytes in the same read would fail as well.
    EXPECT_EQ(got, QByteArray("\x00\x00\x00\x04", 4));
}

// Writes into this test program's own settings and reads them back under the keys the app uses.
// The store and map addresses must be built on the same base address, port included.
TEST_F(SandboxProcessTest, AppliesItsAddressesToTheAppSettings) {
    backend->applyToAppSettings();
    EXPECT_EQ(kit::Settings::string(QStringLiteral("baseURL")), backend->baseURL());
    EXPECT_TRUE(backend->baseURL().startsWith(QStringLiteral("https://127.0.0.1:")));
    EXPECT_EQ(kit::Settings::string(QStringLiteral("extraCAFile")), backend->caFile());
    EXPECT_EQ(kit::Settings::integer(QStringLiteral("pushPort")), backend->pushPort());
    EXPECT_EQ(kit::Settings::string(QStringLiteral("pushHost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(kit::Settings::string(QStringLiteral("storeLookupURL")), backend->baseURL() + QStringLiteral("/store"));
    EXPECT_EQ(kit::Settings::string(QStringLiteral("mapSearchURL")), backend->baseURL() + QStringLiteral("/map/nearby"));
    EXPECT_EQ(kit::Settings::string(QStringLiteral("backendPublicKey")).size(), 216);
}

// Needs a process of its own, since the option is handed over before the start.
TEST(SandboxExecutable, ServesPlainHttpWhenAsked) {
    SandboxProcess::Options options;
    options.plainHttp = true;
    SandboxProcess plain(options);
    QString error;
    ASSERT_TRUE(plain.start(&error)) << error.toStdString();
    EXPECT_TRUE(plain.baseURL().startsWith(QStringLiteral("http://")));

    QTcpSocket socket;
    // httpsPort() is also the port of the plain service in this mode. A bare TCP socket without a
    // handshake shows that no TLS is spoken on it.
    socket.connectToHost(QStringLiteral("127.0.0.1"), plain.httpsPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /store/lookup?id=1 HTTP/1.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    kit::test::waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.constData();
}

// Runs the executable through QProcess directly, which gives access to its first output line and
// its exit status.
TEST(SandboxExecutable, StopsCleanlyOnSigterm) {
    QProcess process;
    process.start(SandboxProcess::executablePath(),
                  {QStringLiteral("--certs"), testsupport::certsDir(), QStringLiteral("--seed"), SandboxProcess::seedDir()});
    // Also ends when the process has stopped, so a failed start is seen at once. The line read is
    // then empty and the assertion on the parsed ports fails.
    ASSERT_TRUE(kit::test::waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }));
    const auto ports = kit::json::parse(process.readLine());
    ASSERT_TRUE(ports && kit::isMap(*ports));
    // The start-up line is a JSON map of port numbers. Having read it, the test knows the signal
    // below arrives after start-up and not during it.
    EXPECT_GT(kit::intValue(ports->toMap().value(QStringLiteral("push"))), 0);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    // A process killed by an unhandled SIGTERM counts as CrashExit in Qt, so NormalExit with code
    // 0 shows that the signal was caught and the program ended by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

// A missing key must stop the start with a message naming the file, not surface later at the first
// request.
TEST(SandboxExecutable, RefusesToStartWithoutItsKeys) {
    QProcess process;
    process.start(SandboxProcess::executablePath(),
                  {QStringLiteral("--certs"), QStringLiteral("/nonexistent"), QStringLiteral("--seed"), SandboxProcess::seedDir()});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("backend_private.pem"));
    // Standard output is where a successful start prints its ports, so a failed one must leave it
    // empty; a reader could otherwise take the line for a running sandbox.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

// Builds a certificates folder per case and starts a Sandbox object on it. When both key pairs are
// present the EC one must win, and a folder without it must still work with RSA.
TEST(SandboxTls, ServesItsP256CertificateAndAnOlderFoldersRsaOneToAStrictClient) {
    const struct {
        const char* name;
        QStringList files;
        // The key algorithm expected in the certificate the client is shown.
        QSsl::KeyAlgorithm served;
    } cases[] = {
        {"folder with server-ec", {"ca.pem", "server.pem", "server.key", "server-ec.pem", "server-ec.key", "backend_private.pem"}, QSsl::Ec},
        {"older folder", {"ca.pem", "server.pem", "server.key", "backend_private.pem"}, QSsl::Rsa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the EC files of the first cannot be found by the
        // second. Declared before the sandbox, it is removed only after the sandbox is gone.
        QTemporaryDir dir;
        for (const QString& f : c.files)
            ASSERT_TRUE(QFile::copy(testsupport::certsDir() + QLatin1Char('/') + f, dir.filePath(f))) << f.toStdString();
        Sandbox::Options options;
        options.certsDir = dir.path();
        options.seedDir = SandboxProcess::seedDir();
        Sandbox box(options);
        QString error;
        ASSERT_TRUE(box.start(&error)) << error.toStdString();

        QSslSocket client;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the default authorities where the fixture adds to them, so this folder's ca.pem
        // is the one thing the client accepts.
        tls.setCaCertificates(QSslCertificate::fromPath(dir.filePath(QStringLiteral("ca.pem"))));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        client.setSslConfiguration(tls);
        // No separate peer name is given, so the certificate itself has to be valid for 127.0.0.1.
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), box.httpsPort());
        ASSERT_TRUE(kit::test::waitUntil([&] { return client.isEncrypted(); }, 5000))
            << client.errorString().toStdString();
        EXPECT_TRUE(client.sslHandshakeErrors().isEmpty());
        EXPECT_EQ(client.peerCertificate().publicKey().algorithm(), c.served);
        // A full request follows the handshake, to show that the connection also carries data with
        // the chosen key.
        client.write("GET /store/lookup?id=1 HTTP/1.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        kit::test::waitUntil([&] {
            answer += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        });
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.constData();
    }
}

namespace {

// Takes a finished signature, unlike the fixture's post, which signs by itself; a caller can
// therefore pass a broken one. Content-Length counts the body's bytes, and no Connection: close is
// sent, so the connection stays usable for the next request.
QByteArray apiRequest(const QByteArray& path, const QByteArray& body, const QByteArray& sign) {
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nUser-Agent: iphone\r\nversion: 1.0.0\r\n"
           "version-type: hospital\r\nappid: u_xtr_hxzwzza_neenjxrz\r\nhospital: QHEXXGZ_HJGLVUMS_JOPNPN\r\n"
           "Content-Type: application/json; charset=utf-8\r\nsign: " + sign + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// RSA-sized Base64 that is not the back-end key's encryption of anything.
QByteArray undecryptable(const QByteArray& seed) {
    QByteArray bytes = QByteArray::fromBase64(testsupport::clientSign(seed));
    // Flipping bits in each byte keeps the length, so the value still looks like a real one until
    // the RSA step.
    for (char& b : bytes) b = char(b ^ 0x5a);
    return bytes.toBase64();
}

// A keep-alive TLS client that sends its requests one after another and
// keeps every answer.
struct KeptClient {
    // Held by pointer because a QSslSocket can be neither copied nor moved.
    std::unique_ptr<QSslSocket> socket = std::make_unique<QSslSocket>();
    QList<QByteArray> requests;
    QList<QByteArray> answers;
    QByteArray pending;

    // The handlers capture this, so the client must stay at its address once started. Using the
    // socket as their context ends the connections along with it.
    void start(quint16 port, const QSslConfiguration& tls) {
        socket->setSslConfiguration(tls);
        QObject::connect(socket.get(), &QSslSocket::encrypted, socket.get(), [this] { sendNext(); });
        QObject::connect(socket.get(), &QSslSocket::readyRead, socket.get(), [this] { read(); });
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("localhost"));
    }
    void sendNext() {
        // The number of answers is the index of the next request: with three answers in,
        // requests.at(3) goes out. One request is outstanding at a time, and nothing is sent after
        // the last.
        if (answers.size() < requests.size()) socket->write(requests.at(answers.size()));
    }
    // A read may bring part of an answer or more than one, so the bytes are collected and whole
    // answers are cut off the front. An incomplete head or body stays in pending for the next
    // call.
    void read() {
        pending += socket->readAll();
        while (true) {
            const qsizetype head = pending.indexOf("\r\n\r\n");
            if (head < 0) return;
            const QByteArray lower = pending.left(head).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            // "content-length:" has 15 characters, so the number begins at at + 15;
            // "content-length: 12" leaves " 12", trimmed to 12. If it is the last header no line
            // break follows, the count turns negative and mid takes the rest. Without the header
            // the body counts as empty.
            const qsizetype length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // The 4 is the blank line after the head: a head of 100 bytes with a body of 12 needs
            // 116 bytes.
            if (pending.size() < head + 4 + length) return;
            answers << pending.left(head + 4 + length);
            pending.remove(0, head + 4 + length);
            // Must follow the append above, because sendNext picks the request by the number of
            // answers.
            sendNext();
        }
    }
    bool done() const { return answers.size() == requests.size(); }
    // Lets the wait end early for a lost connection; the missing answers are then reported per
    // client.
    bool dropped() const { return socket->state() == QAbstractSocket::UnconnectedState; }
};

} // namespace

TEST_F(SandboxProcessTest, HonestClientsBesideHostileOnesLoseNothing) {
    // A sign, a password or a provider's signature that fails its RSA check
    // is refused with its own answer; the failure must not reach the next
    // client's TLS read on the server's thread.
    constexpr int kHonest = 8, kHostile = 2, kEach = 30;
    const QByteArray honest = apiRequest("/hospital/subhospital/list.json", "{}", testsupport::clientSign("{}_"));
    // The same request as the honest one apart from the signature, so the signature check alone
    // can refuse it.
    const QByteArray badSign = apiRequest("/hospital/subhospital/list.json", "{}", undecryptable("x"));
    // Base64 contains no quotes or backslashes, so it can be pasted into the JSON text as it is.
    const QByteArray recoveryBody =
        R"({"checkCode":"000000","mobile":"13800000001","password":")" + undecryptable("123456") + R"("})";
    // The signature over the body is genuine, so the request gets past that check and fails at
    // decrypting the password.
    const QByteArray badPassword =
        apiRequest("/user/account/findpassword.json", recoveryBody, testsupport::clientSign(recoveryBody + "_"));
    // The signature here is a field of the notice, and the request carries none of the app's
    // headers.
    const QByteArray noticeBody = R"({"out_trade_no":"x","sign":")" + undecryptable("n")
                                  + R"(","sign_type":"RSA","trade_status":"TRADE_SUCCESS"})";
    const QByteArray badNotice = "POST /pay/notify/alipay HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                                 "Content-Length: " + QByteArray::number(noticeBody.size()) + "\r\n\r\n" + noticeBody;

    // Given its full size at once: growing the vector later would move clients whose handlers hold
    // their address.
    std::vector<KeptClient> clients(kHonest + kHostile);
    for (int i = 0; i < kHonest + kHostile; ++i) {
        for (int j = 0; j < kEach; ++j) {
            if (i < kHonest) clients[i].requests << honest;
            else clients[i].requests << (j % 3 == 0 ? badSign : j % 3 == 1 ? badPassword : badNotice);
        }
    }
    // All are started before the wait, so their requests interleave and a failed check can fall
    // between two honest reads.
    for (auto& c : clients) c.start(backend->httpsPort(), tlsConfig);
    ASSERT_TRUE(kit::test::waitUntil([&] {
        for (const auto& c : clients)
            if (!c.done() && !c.dropped()) return false;
        return true;
    }, 60000));
    for (int i = 0; i < kHonest + kHostile; ++i) {
        SCOPED_TRACE(i < kHonest ? "honest client " + std::to_string(i) : "hostile client " + std::to_string(i));
        // Stops the test on a lost connection, and also keeps at(j) below within range.
        ASSERT_EQ(clients[i].answers.size(), kEach) << "the connection was dropped";
        for (int j = 0; j < kEach; ++j) {
            const QByteArray& a = clients[i].answers.at(j);
            if (i < kHonest) {
                EXPECT_TRUE(a.startsWith("HTTP/1.1 200 ") && a.contains(R"("code":"0")")) << a.constData();
            } else if (j % 3 == 0) {
                // The three refusals differ, so each shows that its own check was reached: code
                // "-1" for the signature, flag "1" with status 200 for the password, status 400
                // ending in "fail" for the notice.
                EXPECT_TRUE(a.contains(R"("code":"-1")")) << a.constData();
            } else if (j % 3 == 1) {
                EXPECT_TRUE(a.startsWith("HTTP/1.1 200 ") && a.contains(R"("flag":"1")")) << a.constData();
            } else {
                EXPECT_TRUE(a.startsWith("HTTP/1.1 400 ") && a.endsWith("fail")) << a.constData();
            }
        }
    }
}
