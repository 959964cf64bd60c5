// The API's request checks and answers, driven in-process through the
// sandbox's request entry point.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/PushServer.h"
#include "sandbox/Sandbox.h"
#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// Starts a sandbox inside the test process and checks how it answers client requests: signing,
// fixed headers, sessions, versions, injected faults, uploads, logging and the news pages. A test
// builds a signed request with post, may spoil it with setHeader, and passes it through send or
// call to the sandbox's HTTPS entry point. The echo handlers report back what the request checks
// handed them, and the handled counter shows whether a request got that far. The newest log entry
// is read through lastLog, so it has to be read before another request is sent. Switches, faults
// and tokens live in the sandbox, which is new for each test.
class SandboxApi : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        box = testsupport::startInProcess(&error);
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // box without checking it again.
        ASSERT_TRUE(box) << error.toStdString();
        // The handler captures the fixture to count its runs, so a refused request can be told
        // from an answered one. It returns the account, parameters and campus worked out before it
        // ran, which lets the tests see the outcome of the checks.
        auto echo = [this](ApiContext& c) {
            ++handled;
            QVariantMap data{{QStringLiteral("account"), c.accountId},
                             {QStringLiteral("params"), c.params},
                             {QStringLiteral("campus"), c.campus}};
            // The form is set only for multipart requests; JSON requests leave "parts" out of the
            // reply altogether.
            if (c.form) {
                QVariantList names;
                for (const auto& p : c.form->parts()) names << p.name;
                data.insert(QStringLiteral("parts"), names);
            }
            return ApiReply::ok(data);
        };
        box->api().add(QStringLiteral("/patient/echo.json"), echo);   // login by its prefix
        box->api().add(QStringLiteral("/open/echo.json"), echo);
        // Form uploads follow their own signing rule, so they need an echo path apart from the
        // JSON ones.
        box->api().add(QStringLiteral("/upload/echo"), echo);
    }

    // A request as the main clients send it, signed over body + "_" + token.
    static HttpRequest post(const QString& path, const QByteArray& body, const QByteArray& token = {}) {
        return testsupport::signedPost(path, body, token);
    }

    // Removes whatever value is there, ignoring case, before adding the new one, so the request
    // doesn't end up with two headers of one name. A null value only removes; an empty but
    // non-null value would be sent as an empty header. Changing a header does not renew the
    // signature made by post.
    static void setHeader(HttpRequest& r, const QByteArray& name, const QByteArray& value) {
        r.headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (!value.isNull()) r.headers.append({name, value});
    }

    HttpResponse send(const HttpRequest& r) { return box->handleHttps(r); }

    // A body that does not parse, or parses to something other than an object, gives an empty map.
    // Looking up "code" in it then yields an invalid value, which fails the comparison instead of
    // crashing the test.
    static QVariantMap json(const HttpResponse& response) {
        const auto v = kit::json::parse(response.body);
        return v ? v->toMap() : QVariantMap();
    }
    QVariantMap call(const HttpRequest& r) { return json(send(r)); }
    // Takes the last entry of the log, so at least one request must have been sent before.
    QVariantMap lastLog() { return box->requestLog().entries().constLast().toMap(); }

    std::unique_ptr<Sandbox> box;
    // Counts runs of the echo handler only. Requests to the sandbox's own paths, such as the login
    // or the news list, leave it unchanged.
    int handled = 0;
};

} // namespace

TEST_F(SandboxApi, SignedRequestReachesItsHandlerAndIsLoggedWithTypes) {
    const QVariantMap reply = call(post(QStringLiteral("/open/echo.json"), R"({"pageNo":"1","pageSize":20})"));
    // Comparing variants checks the type as well as the value: the text "0" is expected, and a
    // numeric 0 would not be equal to it.
    EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(reply.value(QStringLiteral("flag")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(reply.value(QStringLiteral("params")).toMap().value(QStringLiteral("pageNo")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(handled, 1);

    const QVariantMap entry = lastLog();
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), QStringLiteral("/open/echo.json"));
    EXPECT_EQ(entry.value(QStringLiteral("sign")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(entry.value(QStringLiteral("body")).toString(), QStringLiteral(R"({"pageNo":"1","pageSize":20})"));
    // The log records the JSON type beside the body, so that "1" sent as text and 20 sent as a
    // number can be told apart afterwards.
    const QVariantMap types = entry.value(QStringLiteral("bodyTypes")).toMap();
    EXPECT_EQ(types.value(QStringLiteral("pageNo")).toString(), QStringLiteral("string"));
    EXPECT_EQ(types.value(QStringLiteral("pageSize")).toString(), QStringLiteral("number"));
    EXPECT_EQ(entry.value(QStringLiteral("status")).toInt(), 200);
    EXPECT_TRUE(entry.value(QStringLiteral("headers")).toMap().contains(QStringLiteral("sign")));
}

// With an empty body the signed text is just "_" followed by the token. The account 7 in the reply
// shows that the token was also resolved to its session.
TEST_F(SandboxApi, WithoutBodySignsUnderscoreAndToken) {
    const QString token = box->sessions().issueToken(7);
    const QVariantMap reply = call(post(QStringLiteral("/patient/echo.json"), {}, token.toUtf8()));
    EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(reply.value(QStringLiteral("account")).toLongLong(), 7);
}

TEST_F(SandboxApi, RefusesRequestsWhoseSignDoesNotMatch) {
    // One way of spoiling the sign header, with the verdict the log must give for it. The client
    // gets the same message in each case, so only the log tells the causes apart.
    struct Case {
        const char* name;
        QByteArray sign;   // null: no header
        const char* verdict;
    };
    const QByteArray body = R"({"mobile":"13800000000"})";
    // The cases stop at different stages: no header, text that is not base64, bytes that do not
    // decrypt, plain text that is not a digest, and a proper digest of the wrong text. The
    // upper-case digest is computed from the right text, yet counts as "not-digest" and not as
    // "mismatch", because only lower-case hex is accepted.
    const Case cases[] = {
        {"tampered body", testsupport::clientSign(R"({"mobile":"13900000000"})" "_"), "mismatch"},
        {"other token", testsupport::clientSign(body + "_T0K"), "mismatch"},
        {"upper-case digest", testsupport::encryptForBackend(QCryptographicHash::hash(body + "_", QCryptographicHash::Md5).toHex().toUpper()), "not-digest"},
        {"no sign header", QByteArray(), "missing"},
        {"not base64", "@@not base64@@", "not-base64"},
        {"short block", QByteArray(16, 'A').toBase64(), "not-decryptable"},
        {"not a digest", testsupport::encryptForBackend("hello"), "not-digest"},
    };
    for (const Case& c : cases) {
        HttpRequest r = post(QStringLiteral("/open/echo.json"), body);
        // Replaces the valid signature that post has just made, so the sign header is the only
        // thing wrong with the request.
        setHeader(r, "sign", c.sign);
        const QVariantMap reply = call(r);
        EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("-1"))) << c.name;
        EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QStringLiteral("签名校验失败")) << c.name;
        EXPECT_EQ(lastLog().value(QStringLiteral("sign")).toString(), QString::fromLatin1(c.verdict)) << c.name;
        EXPECT_EQ(lastLog().value(QStringLiteral("refused")).toString(), QStringLiteral("sign")) << c.name;
    }
    // None of the refused requests may reach the handler; a refusal sent after the handler had run
    // would show up here.
    EXPECT_EQ(handled, 0);

    // With the check switched off the verdict is still recorded.
    box->switches().checkSign = false;
    // The header is missing again, as in the refused case above, but now the request is answered
    // with code "0". The log entry has both the verdict and signChecked, so a reader can see that
    // the verdict was not acted upon.
    HttpRequest r = post(QStringLiteral("/open/echo.json"), body);
    setHeader(r, "sign", QByteArray());
    EXPECT_EQ(call(r).value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(lastLog().value(QStringLiteral("sign")).toString(), QStringLiteral("missing"));
    EXPECT_FALSE(lastLog().value(QStringLiteral("signChecked")).toBool());
}

TEST_F(SandboxApi, RefusesMissingOrWrongFixedHeaders) {
    // Each case changes a single header of an otherwise valid request, so the name in the message
    // and in the log can only come from that header.
    const struct {
        QByteArray header;
        QByteArray value;   // null: removed
    } cases[] = {
        {"appid", QByteArray()},
        {"appid", "someone_else"},
        {"version-type", "doctor"},
        {"User-Agent", "Mozilla/5.0"},
        {"User-Agent", QByteArray()},
    };
    for (const auto& c : cases) {
        HttpRequest r = post(QStringLiteral("/open/echo.json"), "{}");
        // The headers are not part of the signed text, so the signature from post still holds and
        // the refusal comes from the header check.
        setHeader(r, c.header, c.value);
        const QVariantMap reply = call(r);
        EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("-1"))) << c.header.constData();
        EXPECT_TRUE(reply.value(QStringLiteral("message")).toString().contains(QString::fromLatin1(c.header)));
        EXPECT_EQ(lastLog().value(QStringLiteral("refused")).toString(),
                  QStringLiteral("header:") + QString::fromLatin1(c.header));
    }
    EXPECT_EQ(handled, 0);
    // With the header check off, the same request without "appid" goes through; the signature
    // check stays on and is satisfied.
    box->switches().checkHeaders = false;
    HttpRequest r = post(QStringLiteral("/open/echo.json"), "{}");
    setHeader(r, "appid", QByteArray());
    EXPECT_EQ(call(r).value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
}

TEST_F(SandboxApi, UploadFormSignsOnlyTheToken) {
    // The boundary in this body must be the one named in the Content-Type header below, or the
    // form does not parse.
    const QByteArray body = "--B0uNd\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"a.png\"\r\n"
                            "Content-Type: image/png\r\n\r\nPNGDATA\r\n--B0uNd--\r\n";
    // The token sent and the text signed are passed separately, so the two can be made to
    // disagree. The signature from post covers the body and is therefore replaced.
    auto upload = [&](const QByteArray& token, const QByteArray& signText) {
        HttpRequest r = post(QStringLiteral("/upload/echo"), body, token);
        setHeader(r, "Content-Type", "multipart/form-data; boundary=B0uNd");
        setHeader(r, "sign", testsupport::clientSign(signText));
        return call(r);
    };
    // Without a token an upload is signed over "_(null)", unlike a JSON request, which is signed
    // over "_" after its body. The last check on signing below shows that a bare "_" is refused
    // here.
    QVariantMap reply = upload({}, "_(null)");
    EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(reply.value(QStringLiteral("parts")).toList(), QVariantList{QStringLiteral("upload")});

    const QByteArray token = box->sessions().issueToken(3).toUtf8();
    EXPECT_EQ(upload(token, "_" + token).value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    // The body is never part of an upload's sign text.
    EXPECT_EQ(upload(token, body + "_" + token).value(QStringLiteral("code")), QVariant(QStringLiteral("-1")));
    EXPECT_EQ(upload({}, "_").value(QStringLiteral("code")), QVariant(QStringLiteral("-1")));

    // A form that does not parse is a bad request.
    HttpRequest broken = post(QStringLiteral("/upload/echo"), "no boundary here");
    setHeader(broken, "Content-Type", "multipart/form-data; boundary=B0uNd");
    // The signature is right for an upload without a token, so the 400 comes from the form and not
    // from the signature check, which answers with code "-1" instead.
    setHeader(broken, "sign", testsupport::clientSign("_(null)"));
    EXPECT_EQ(send(broken).status, 400);
}

// An array, a plain string and a cut-off object are all refused, although their signatures match.
// Handlers can therefore rely on their parameters having come from an object.
TEST_F(SandboxApi, BodyMustBeAJsonObject) {
    for (const QByteArray& body : {QByteArray("[1,2]"), QByteArray("\"text\""), QByteArray("{\"a\":")}) {
        const QVariantMap reply = call(post(QStringLiteral("/open/echo.json"), body));
        EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("-1"))) << body.constData();
    }
    EXPECT_EQ(handled, 0);
}

// Walks one account through its token states. A path that needs a login answers "-2" when the
// token is absent, unknown or expired, and "-6" when the account has signed in elsewhere.
TEST_F(SandboxApi, SessionCodesFollowTheTokenState) {
    auto code = [&](const QString& path, const QString& token) {
        return call(post(path, "{}", token.toUtf8())).value(QStringLiteral("code")).toString();
    };
    const QString patient = QStringLiteral("/patient/echo.json");
    const QString open = QStringLiteral("/open/echo.json");
    EXPECT_EQ(code(patient, {}), QStringLiteral("-2"));
    EXPECT_EQ(code(patient, QStringLiteral("never-issued")), QStringLiteral("-2"));

    QList<QPair<qint64, QString>> superseded;
    // The handler writes to a local list by reference, so no token may be issued after this test
    // body has ended.
    box->sessions().setSupersededHandler([&](qint64 account, const QString& old) { superseded.append({account, old}); });
    const QString first = box->sessions().issueToken(42);
    EXPECT_EQ(code(patient, first), QStringLiteral("0"));
    // An open path does not ask for a login, but it still resolves an active token to its account.
    EXPECT_EQ(call(post(open, "{}", first.toUtf8())).value(QStringLiteral("account")).toLongLong(), 42);

    // A new login of the same account sends the older token elsewhere.
    const QString second = box->sessions().issueToken(42);
    EXPECT_NE(first, second);
    EXPECT_EQ(code(patient, first), QStringLiteral("-6"));
    EXPECT_EQ(code(patient, second), QStringLiteral("0"));
    // The first token for account 42 replaced nothing, so two logins give exactly one call. It
    // must name the older token, not the new one.
    ASSERT_EQ(superseded.size(), 1);
    EXPECT_EQ(superseded.first(), qMakePair(qint64(42), first));
    // Paths open to everyone ignore a token that is not active.
    EXPECT_EQ(code(open, first), QStringLiteral("0"));
    // The same token gave account 42 while it was active. Now the request is still answered, but
    // as a signed-out one with account 0.
    EXPECT_EQ(call(post(open, "{}", first.toUtf8())).value(QStringLiteral("account")).toLongLong(), 0);

    // A token's state can be set directly, and moved from one inactive state to another, with the
    // answer following at the next request.
    ASSERT_TRUE(box->sessions().setState(second, Sessions::State::Expired));
    EXPECT_EQ(code(patient, second), QStringLiteral("-2"));
    ASSERT_TRUE(box->sessions().setState(second, Sessions::State::Elsewhere));
    EXPECT_EQ(code(patient, second), QStringLiteral("-6"));
    // Setting the state of an unknown token reports failure and does not create a session.
    EXPECT_FALSE(box->sessions().setState(QStringLiteral("never-issued"), Sessions::State::Expired));
}

// The version check is off until it is switched on, and then refuses what lies below the lowest
// version in the version record. 1.9.9 is too low, while 2.0 itself passes, so the limit is
// inclusive.
TEST_F(SandboxApi, TooLowVersionAnswersMinusFourWhenEnforced) {
    auto codeFor = [&](const QByteArray& version) {
        HttpRequest r = post(QStringLiteral("/open/echo.json"), "{}");
        setHeader(r, "version", version);
        return call(r).value(QStringLiteral("code")).toString();
    };
    EXPECT_EQ(codeFor("1.0.0"), QStringLiteral("0"));   // not enforced by default
    box->switches().enforceLowestVersion = true;
    EXPECT_EQ(codeFor("1.9.9"), QStringLiteral("-4"));
    EXPECT_EQ(codeFor("2.0"), QStringLiteral("0"));
    EXPECT_EQ(codeFor("2.0.5"), QStringLiteral("0"));    // read as 2.0
    // With no lowest version in the record there is nothing to compare with, so even 1.0 passes
    // while the check is still switched on.
    box->versionRecord().remove(QStringLiteral("lowestVersion"));
    EXPECT_EQ(codeFor("1.0"), QStringLiteral("0"));
}

// A known campus id is passed on to the handler unchanged. An unknown id or an absent header falls
// back to the default campus and is not refused.
TEST_F(SandboxApi, CampusComesFromTheHospitalHeader) {
    auto campusFor = [&](const QByteArray& hospital) {
        HttpRequest r = post(QStringLiteral("/open/echo.json"), "{}");
        setHeader(r, "hospital", hospital);
        return call(r).value(QStringLiteral("campus")).toString();
    };
    EXPECT_EQ(campusFor("QHEXXGZ_HJGLVUMS_CDYQ02"), QStringLiteral("QHEXXGZ_HJGLVUMS_CDYQ02"));
    EXPECT_EQ(campusFor("NO_SUCH_CAMPUS"), QStringLiteral("QHEXXGZ_HJGLVUMS_JOPNPN"));
    EXPECT_EQ(campusFor(QByteArray()), QStringLiteral("QHEXXGZ_HJGLVUMS_JOPNPN"));
}

// A path nobody has registered gives 404, while a known path asked with the wrong method gives
// 405. Both are HTTP statuses, not codes inside a normal answer.
TEST_F(SandboxApi, UnknownPathsAndMethods) {
    EXPECT_EQ(send(post(QStringLiteral("/no/such.json"), "{}")).status, 404);
    HttpRequest get = post(QStringLiteral("/open/echo.json"), {});
    get.method = "GET";
    EXPECT_EQ(send(get).status, 405);
    HttpRequest put = post(QStringLiteral("/images/hospital.png"), {});
    put.method = "PUT";
    EXPECT_EQ(send(put).status, 405);
}

TEST_F(SandboxApi, EachFaultKindProducesItsAnswer) {
    // A fault to inject, the check for the answer it causes, and whether the handler still runs
    // under it.
    struct Case {
        const char* name;
        QVariantMap spec;
        std::function<void(const HttpResponse&)> check;
        bool handlerRuns;
    };
    auto body = [](const HttpResponse& r) { return r.body; };
    // Faults of kind code, flag, reply, status, drop and unparsable replace the answer, so the
    // handler must not run. Numeric, contentType and delay alter a real answer and need the
    // handler first. Left-out fields have defaults: a code fault gives "-1" and a status fault
    // gives 500. The value's type is kept, so code 3 comes back without quotes while "-1" stays
    // text. The exact bodies rely on the keys being written in sorted order.
    const Case cases[] = {
        {"code with message", {{"kind", "code"}, {"code", "-1"}, {"message", "号源已满"}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), R"({"code":"-1","flag":"0","message":"号源已满"})"); }, false},
        {"code without message", {{"kind", "code"}, {"code", 3}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), R"({"code":3,"flag":"0"})"); }, false},
        {"session code", {{"kind", "code"}, {"code", "-6"}},
         [&](const HttpResponse& r) { EXPECT_EQ(json(r).value(QStringLiteral("code")).toString(), QStringLiteral("-6")); }, false},
        {"flag", {{"kind", "flag"}, {"flag", "2"}, {"message", "请求过于频繁"}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), R"({"code":"0","flag":"2","message":"请求过于频繁"})"); }, false},
        {"numeric", {{"kind", "numeric"}},
         [&](const HttpResponse& r) {
             // The handler's reply has the text "0" for code and flag; this fault turns them into
             // numbers. The account is 0 because the request carries no token.
             EXPECT_TRUE(body(r).contains(R"("code":0)")) << body(r).constData();
             EXPECT_TRUE(body(r).contains(R"("flag":0)"));
             EXPECT_TRUE(body(r).contains(R"("account":0)"));
         }, true},
        {"array", {{"kind", "reply"}, {"reply", QVariantList{1, QStringLiteral("a")}}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), R"([1,"a"])"); }, false},
        {"string", {{"kind", "reply"}, {"reply", QStringLiteral("ok")}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), R"("ok")"); }, false},
        {"number", {{"kind", "reply"}, {"reply", 42}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), "42"); }, false},
        {"null", {{"kind", "reply"}, {"reply", kit::null()}},
         [&](const HttpResponse& r) { EXPECT_EQ(body(r), "null"); }, false},
        {"status 500", {{"kind", "status"}},
         [&](const HttpResponse& r) {
             EXPECT_EQ(r.status, 500);
             EXPECT_TRUE(r.contentType.startsWith("application/json"));
         }, false},
        {"status 404 as html", {{"kind", "status"}, {"status", 404}, {"body", "<h1>gone</h1>"}, {"contentType", "text/html"}},
         [&](const HttpResponse& r) {
             EXPECT_EQ(r.status, 404);
             EXPECT_EQ(body(r), "<h1>gone</h1>");
             EXPECT_EQ(r.contentType, "text/html");
         }, false},
        {"drop", {{"kind", "drop"}}, [&](const HttpResponse& r) { EXPECT_TRUE(r.drop); }, false},
        {"content type", {{"kind", "contentType"}},
         [&](const HttpResponse& r) {
             EXPECT_TRUE(r.contentType.startsWith("text/plain"));
             EXPECT_EQ(json(r).value(QStringLiteral("code")).toString(), QStringLiteral("0"));
         }, true},
        {"unparsable", {{"kind", "unparsable"}},
         [&](const HttpResponse& r) {
             EXPECT_TRUE(r.contentType.startsWith("application/json"));
             EXPECT_FALSE(kit::json::parse(r.body));
         }, false},
        {"delay", {{"kind", "delay"}, {"delayMs", 1500}},
         [&](const HttpResponse& r) {
             // The delay is read from the response field, so the test does not need to measure any
             // time.
             EXPECT_EQ(r.delayMs, 1500);
             EXPECT_EQ(json(r).value(QStringLiteral("code")).toString(), QStringLiteral("0"));
         }, true},
        {"code after a delay", {{"kind", "code"}, {"delayMs", 200}},
         [&](const HttpResponse& r) {
             // A delay can be combined with another kind. The answer is then still the fault's
             // own, and the handler does not run.
             EXPECT_EQ(r.delayMs, 200);
             EXPECT_EQ(json(r).value(QStringLiteral("code")).toString(), QStringLiteral("-1"));
         }, false},
    };
    for (const Case& c : cases) {
        // The cases are constant, so the path and the single use are added to a copy.
        QVariantMap spec = c.spec;
        spec.insert(QStringLiteral("path"), QStringLiteral("/open/echo.json"));
        spec.insert(QStringLiteral("once"), true);
        QString error;
        ASSERT_TRUE(box->faults().add(spec, &error)) << c.name << ": " << error.toStdString();
        // The counter runs on across the cases, so only the difference tells whether this request
        // reached the handler.
        const int before = handled;
        const HttpResponse response = send(post(QStringLiteral("/open/echo.json"), "{}"));
        SCOPED_TRACE(c.name);
        c.check(response);
        EXPECT_EQ(handled - before, c.handlerRuns ? 1 : 0);
        // Has to be read before the next request, which would put its own entry last in the log.
        EXPECT_EQ(lastLog().value(QStringLiteral("fault")).toString(), c.spec.value(QStringLiteral("kind")).toString());
        // Used once: the next request is answered normally.
        const HttpResponse next = send(post(QStringLiteral("/open/echo.json"), "{}"));
        EXPECT_EQ(next.status, 200);
        EXPECT_EQ(json(next).value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
    }
}

// Covers how long faults last and which one wins: a limited number of uses, a lasting fault for
// one path, and a lasting fault for every path.
TEST_F(SandboxApi, FaultsCountTheirUsesAndClear) {
    const QString path = QStringLiteral("/open/echo.json");
    auto code = [&](const QString& p) { return call(post(p, "{}")).value(QStringLiteral("code")).toString(); };
    QString error;
    // With "times" at 2, the first two requests get "-7" and the third gets the normal "0".
    ASSERT_TRUE(box->faults().add({{"kind", "code"}, {"code", "-7"}, {"path", path}, {"times", 2}}, &error));
    EXPECT_EQ(code(path), QStringLiteral("-7"));
    EXPECT_EQ(code(path), QStringLiteral("-7"));
    EXPECT_EQ(code(path), QStringLiteral("0"));

    // Until cleared; a path's own fault goes before one for every path.
    ASSERT_TRUE(box->faults().add({{"kind", "code"}, {"code", "-8"}}, &error));
    // The general fault was added first, yet the one for this path wins. Neither has a use count,
    // so repeated requests do not wear them out.
    ASSERT_TRUE(box->faults().add({{"kind", "code"}, {"code", "-9"}, {"path", path}}, &error));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(code(path), QStringLiteral("-9"));
    // This path needs a login and the request has no token, which would normally give "-2".
    // Getting "-8" shows that the fault answers ahead of the session check.
    EXPECT_EQ(code(QStringLiteral("/patient/echo.json")), QStringLiteral("-8"));
    // Returns how many faults were removed. It is 1 and not 2, since the "-7" fault went away when
    // its two uses were spent.
    EXPECT_EQ(box->faults().clear(path), 1);
    EXPECT_EQ(code(path), QStringLiteral("-8"));
    // The fault that was added without a path is cleared with "*".
    EXPECT_EQ(box->faults().clear(QStringLiteral("*")), 1);
    EXPECT_EQ(code(path), QStringLiteral("0"));

    // Each of these must be turned down when added: an unknown kind, no uses at all, a code or
    // flag that means success, a status below the HTTP range, a missing reply or delay, a negative
    // delay, and a path without its leading slash.
    const QVariantMap invalid[] = {
        {{"kind", "explode"}},
        {{"kind", "code"}, {"times", 0}},
        {{"kind", "code"}, {"code", "0"}},
        {{"kind", "flag"}, {"flag", 0}},
        {{"kind", "status"}, {"status", 99}},
        {{"kind", "reply"}},
        {{"kind", "delay"}},
        {{"kind", "delay"}, {"delayMs", -5}},
        {{"kind", "drop"}, {"path", "no-slash"}},
    };
    for (const QVariantMap& spec : invalid) {
        QString why;
        EXPECT_FALSE(box->faults().add(spec, &why)) << kit::json::serialize(spec).constData();
        EXPECT_FALSE(why.isEmpty());
    }
    // The list is empty only if the refused faults left nothing behind and the earlier ones are
    // gone.
    EXPECT_TRUE(box->faults().list().isEmpty());
}

TEST_F(SandboxApi, TheRequestLogHidesTokensPasswordsDigestsAndCodes) {
    const QByteArray token = box->sessions().issueToken(1).toUtf8();
    // The second case goes to the echo handler on purpose: its answer repeats the parameters, so
    // the secrets could reach the log through the answer as well as through the request body.
    const struct {
        const char* name;
        HttpRequest request;
        QList<QByteArray> secrets;   // must not appear anywhere in the entry
        QList<QByteArray> kept;      // must still be there
    } cases[] = {
        {"login: the password digest and the token in the answer",
         post(QStringLiteral("/user/account/login.json"),
              R"({"loginId":"13800000001","password":"E10ADC3949BA59ABBE56E057F20F883E"})"),
         {"E10ADC3949BA59ABBE56E057F20F883E"}, {"13800000001"}},
        {"token header, codes and passwords at any depth, echoed back",
         post(QStringLiteral("/open/echo.json"),
              R"({"mobile":"13912345678","checkCode":"482913","pwd":{"oldPwd":"b2xkLXJzYQ==","newPwd":"bmV3LXJzYQ=="},)"
              R"("list":[{"deviceToken":"dev-tok-1"}],"pageNo":"7"})",
              token),
         {token, "482913", "b2xkLXJzYQ==", "bmV3LXJzYQ==", "dev-tok-1"}, {"13912345678", "pageNo"}},
    };
    for (const auto& c : cases) {
        HttpRequest request = c.request;
        // The query is not part of the signed text, so it can be added after signing.
        request.query.setQuery(QStringLiteral("token=q-tok-9&page=2"));
        const HttpResponse response = send(request);
        EXPECT_EQ(json(response).value(QStringLiteral("code")), QVariant(QStringLiteral("0"))) << c.name;
        const QVariantMap entry = lastLog();
        // Searching the whole entry as text finds a secret in whichever field it turns up.
        const QByteArray text = kit::json::serialize(entry);
        const QByteArray sign = request.header("sign");
        // An empty value is contained in any text, so searching for an empty signature would fail
        // for the wrong reason.
        ASSERT_FALSE(sign.isEmpty());
        QList<QByteArray> secrets = c.secrets + QList<QByteArray>{sign, "q-tok-9"};
        // Only the login answer has this field. For the echo answer it is empty, and the check
        // below leaves it out for the same reason.
        const QByteArray issued = json(response).value(QStringLiteral("authentication")).toString().toUtf8();
        if (!issued.isEmpty()) secrets << issued;   // the token a login answers with
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << c.name << ": " << secret.constData() << " in " << text.constData();
        // Guards against hiding too much: phone numbers and ordinary parameter names must stay
        // readable.
        for (const QByteArray& kept : c.kept) EXPECT_TRUE(text.contains(kept)) << c.name << ": " << kept.constData();
        // Only the token's value is masked; its name and the other query parameters remain.
        EXPECT_EQ(entry.value(QStringLiteral("query")).toString(), QStringLiteral("token=***&page=2")) << c.name;
        EXPECT_EQ(entry.value(QStringLiteral("headers")).toMap().value(QStringLiteral("sign")), QVariant(QStringLiteral("***")));
        EXPECT_EQ(entry.value(QStringLiteral("sign")).toString(), QStringLiteral("ok")) << c.name;   // the verdict stays
        EXPECT_TRUE(entry.value(QStringLiteral("bodyRedacted")).toBool()) << c.name;
        EXPECT_TRUE(entry.value(QStringLiteral("answerRedacted")).toBool()) << c.name;
    }
}

TEST_F(SandboxApi, UploadsCheckASentTokenAndAreServedBackAsThePictureTheyAre) {
    // Sends the given bytes under a name and content type that say GIF, so the real format can
    // only be found from the data. The signed text is "_" plus the token, or "_(null)" when there
    // is none.
    auto upload = [&](const QByteArray& token, const QByteArray& data) {
        const QByteArray body = "--B0uNd\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"20260302090000.gif\"\r\n"
                                "Content-Type: image/gif\r\n\r\n" + data + "\r\n--B0uNd--\r\n";
        HttpRequest r = post(QStringLiteral("/upload/commonupload"), body, token);
        r.query.setQuery(QStringLiteral("type=8"));
        setHeader(r, "Content-Type", "multipart/form-data; boundary=B0uNd");
        setHeader(r, "sign", testsupport::clientSign("_" + (token.isEmpty() ? QByteArray("(null)") : token)));
        return call(r);
    };
    // Asks for the stored file by the path in the upload's answer, using a plain GET without
    // signature or client headers. If the upload failed, the path is empty.
    auto fetch = [&](const QVariantMap& reply) {
        HttpRequest r;
        r.method = "GET";
        r.path = reply.value(QStringLiteral("data")).toList().value(0).toMap().value(QStringLiteral("filePath")).toString();
        return send(r);
    };
    // A real picture is needed, because the sandbox is expected to recognise the format. The inner
    // block closes the buffer before the bytes are used.
    QByteArray picture;
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }

    // A token that is not a live session gets the session codes the upload
    // client handles: unknown -2, signed in elsewhere -6.
    EXPECT_EQ(upload("no-such-token", picture).value(QStringLiteral("code")), QVariant(QStringLiteral("-2")));
    // The order matters: issuing the second token for the same account makes the first one signed
    // in elsewhere.
    const QByteArray old = box->sessions().issueToken(1).toUtf8();
    const QByteArray token = box->sessions().issueToken(1).toUtf8();
    EXPECT_EQ(upload(old, picture).value(QStringLiteral("code")), QVariant(QStringLiteral("-6")));
    // Both refused uploads must leave nothing in the store.
    EXPECT_EQ(box->uploads().count(), 0);
    // Feedback pictures are sent signed out too (no token at all), and signed
    // in; either is served back as the PNG it is, whatever name it was sent as.
    for (const QByteArray& t : {QByteArray(), token}) {
        const QVariantMap reply = upload(t, picture);
        ASSERT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("0")));
        const QVariantMap file = reply.value(QStringLiteral("data")).toList().value(0).toMap();
        // The extension follows the data, not the ".gif" name that was sent.
        EXPECT_EQ(file.value(QStringLiteral("fileExt")), QVariant(QStringLiteral("png")));
        EXPECT_TRUE(file.value(QStringLiteral("filePath")).toString().endsWith(QStringLiteral(".png")));
        const HttpResponse served = fetch(reply);
        EXPECT_EQ(served.body, picture);
        EXPECT_EQ(served.contentType, "image/png");
    }
    // One picture was stored signed out and one signed in; sending the same bytes twice still
    // counts as two uploads.
    EXPECT_EQ(box->uploads().count(), 2);
}

TEST_F(SandboxApi, NewsArticlesComeInPagesOfTheAskedSize) {
    // There are 300 articles, newest first, so page p of size s starts at number 300 - (p - 1) *
    // s. Page 2 of 20 starts at A0280, and page 15 at 300 - 280, which is A0020. Page 16 lies past
    // the end and gives an empty list with code "0", as does page 4 of 100. A page number of 0 or
    // a size outside 1 to 100 gives code "1".
    const struct {
        const char* body;
        const char* code;
        int items;
        const char* firstId;   // the newest article comes first
    } cases[] = {
        {R"({"pageNo":"1","pageSize":"20"})", "0", 20, "A0300"},
        {R"({"pageNo":2,"pageSize":20})", "0", 20, "A0280"},
        {R"({"pageNo":15,"pageSize":20})", "0", 20, "A0020"},
        {R"({"pageNo":16,"pageSize":20})", "0", 0, nullptr},
        {R"({"pageNo":4,"pageSize":100})", "0", 0, nullptr},
        {R"({"pageNo":0,"pageSize":20})", "1", 0, nullptr},
        {R"({"pageNo":1,"pageSize":0})", "1", 0, nullptr},
        {R"({"pageNo":1,"pageSize":101})", "1", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const QVariantMap reply = call(post(QStringLiteral("/external/news/articleList.json"), c.body));
        EXPECT_EQ(reply.value("code").toString(), c.code);
        const QVariantList items = reply.value("articleList").toList();
        // Stops the test on a wrong size, so that first() below is not called on an empty list.
        ASSERT_EQ(items.size(), c.items);
        if (c.firstId) { EXPECT_EQ(items.first().toMap().value("articleId").toString(), c.firstId); }
        if (QString(c.code) == "0") { EXPECT_EQ(reply.value("recordCount").toInt(), 300); }
    }
    // Paging numbers are numbers, whatever form they were asked in.
    const QVariantMap first = call(post(QStringLiteral("/external/news/articleList.json"), R"({"pageNo":"1","pageSize":"20"})"));
    // The request has these numbers as text, so a reply that merely repeated them would have the
    // wrong type and fail. The page count is 300 / 20 = 15.
    EXPECT_EQ(first.value("pageNo"), QVariant(qint64(1)));
    EXPECT_EQ(first.value("pageSize"), QVariant(qint64(20)));
    EXPECT_EQ(first.value("pageCount"), QVariant(qint64(15)));
    const QVariantMap item = first.value("articleList").toList().first().toMap();
    // The map returns its keys sorted, so this comparison also fails if an item gains or loses a
    // field.
    EXPECT_EQ(QStringList(item.keys()), QStringList({"articleId", "content", "title"}));
}

TEST_F(SandboxApi, OneArticleAndThePageAddresses) {
    const QVariantMap article = call(post(QStringLiteral("/external/news/article.json"), R"({"articleId":"A0007"})"));
    EXPECT_EQ(article.value("code").toString(), "0");
    const QVariantMap a = article.value("article").toMap();
    EXPECT_EQ(a.value("articleId").toString(), "A0007");
    EXPECT_TRUE(a.value("content").toString().contains("第 7 篇")) << "the whole text, not the summary";
    // An unknown id and an absent one get the same answer.
    for (const char* body : {R"({"articleId":"A9999"})", R"({})"}) {
        SCOPED_TRACE(body);
        const QVariantMap missing = call(post(QStringLiteral("/external/news/article.json"), body));
        EXPECT_EQ(missing.value("code").toString(), "1");
        EXPECT_EQ(missing.value("message").toString(), "文章不存在");
    }

    const QVariantMap route = call(post(QStringLiteral("/common/route.json"), R"({"abbr":"cjwt"})"));
    EXPECT_EQ(route.value("code").toString(), "0");
    // Only the end of the address is compared, as the part before it depends on where the sandbox
    // is serving.
    EXPECT_TRUE(route.value("url").toString().endsWith("/pages/cjwt.html")) << route.value("url").toString().toStdString();
    EXPECT_EQ(call(post(QStringLiteral("/common/route.json"), R"({"abbr":"nope"})")).value("code").toString(), "1");

    const QVariantMap page = call(post(QStringLiteral("/common/hospitalarticle/geturl.json"), R"({"type":0})"));
    EXPECT_EQ(page.value("code").toString(), "0");
    EXPECT_TRUE(page.value("url").toString().endsWith("/pages/news.html"));
    // A type with no page gives code "1", just as an unknown abbreviation does above.
    EXPECT_EQ(call(post(QStringLiteral("/common/hospitalarticle/geturl.json"), R"({"type":3})")).value("code").toString(), "1");
}
