// The core against the running sandbox: signed requests, login across a
// restart, session codes, SMS codes, the version record and uploads.

#include "CoreFixture.h"

#include "app/AppHooks.h"
#include "app/VersionChecker.h"
#include "net/DataTools.h"
#include "net/CommonUpload.h"
#include "net/Encoding.h"
#include "net/GetProfileTask.h"
#include "net/UploadImageTask.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"
#include "net/VerifyCodeTask.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "sandbox/testing/SandboxProcess.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Json.h"
#include "kit/net/HttpSession.h"
#include "kit/testing/Testing.h"

#include <QImage>

using namespace coretest;
using session::UserCenter;

namespace {

// Runs against one sandbox process that all tests of the suite share. Its data is reset before
// each test, so a test may change accounts, clocks or versions without cleaning up.
class UserCenterSandboxTest : public CoreFixture {
protected:
    // Starting a process is slow, so it is done once for the suite. A failure is only noted and
    // printed here; SetUp then fails each test.
    static void SetUpTestSuite() {
        backend = new sandbox::SandboxProcess;
        QString error;
        started = backend->start(&error);
        if (!started) fprintf(stderr, "sandbox: %s\n", qPrintable(error));
    }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override {
        // The base fixture goes first, so that the sandbox settings applied below are not
        // overwritten by it.
        CoreFixture::SetUp();
        ASSERT_TRUE(started);
        // The reset has to come before any request, or codes and sessions of the test before would
        // still count.
        ASSERT_TRUE(backend->control("POST", "/ctl/reset").ok());
        backend->applyToAppSettings();
        kit::Settings::set("storeId", "925190111");
    }

    // Signs in and waits for the answer. The password is hashed with MD5 before it is handed over,
    // as the user centre expects.
    net::ResultPtr login(const QString& loginId, const QString& password) {
        auto call = std::make_shared<Call>();
        UserCenter::shareCenter().loginUserName(loginId, net::Encoding::MD5(password),
                                                [call](const net::ResultPtr& r) { ++call->calls; call->result = r; });
        EXPECT_TRUE(wait(call));
        return call->result;
    }
    CallPtr profile() {
        auto call = std::make_shared<Call>();
        // The answer comes later, so the task is kept in the fixture until the test ends instead
        // of dying with this method.
        tasks.push_back(std::make_unique<net::GetProfileTask>());
        tasks.back()->startTaskWithParams({{"showRealNameVerify", 1}}, recorder(call));
        EXPECT_TRUE(wait(call));
        return call;
    }
    QString lastSmsCode(const QString& mobile, const QString& type) {
        // Asks the sandbox's control interface for the code, as no real message is sent. Giving
        // both values to one arg call keeps a percent sign in the first from being taken for a
        // place marker.
        return backend->control("GET", QStringLiteral("/ctl/sms?mobile=%1&type=%2").arg(mobile, type))
            .json.toMap().value("code").toString();
    }

    // Static because gtest builds a new fixture object for each test, while the process has to
    // live on between them.
    static inline sandbox::SandboxProcess* backend = nullptr;
    static inline bool started = false;
    std::vector<std::unique_ptr<net::TaskBase>> tasks;
};

} // namespace

TEST_F(UserCenterSandboxTest, SignedRequestsPassAndATamperedBodyIsRefused) {
    CallPtr ok = post(net::VantoroHttpClient::shareClient(), "/common/version/getinfo.json");
    ASSERT_TRUE(wait(ok));
    EXPECT_EQ(ok->result->codeValue(), 0);
    EXPECT_EQ(ok->response.toMap().value("versionName").toString(), QString("2.1"));

    // The sign of one body sent with another.
    auto& client = net::VantoroHttpClient::shareClient();
    QMap<QString, QString> headers = client.httpHeaders();
    // The sign belongs to the body with 1, but 2 is sent. The other headers are the client's own,
    // so the sign is all that can be wrong.
    headers.insert("sign", net::VantoroHttpClient::getEncryptSign(R"({"a":1})"));
    // A bare session is used because the client would sign the changed body afresh and hide the
    // mismatch.
    kit::HttpSession session(QUrl(backend->baseURL()));
    kit::HttpResult answer;
    bool done = false;
    session.post(session.resolve("common/version/getinfo.json"), QByteArray(R"({"a":2})"), headers,
                 [&](const kit::HttpResult& r) { answer = r; done = true; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return done; }));
    // The refusal comes as a normal HTTP answer; the error is in the code of the JSON body.
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(kit::intValue(answer.json.toMap().value("code")), -1);
    EXPECT_FALSE(answer.json.toMap().contains("versionName"));
}

TEST_F(UserCenterSandboxTest, LoginSurvivesARestartAndOpensTheProfile) {
    // The wrong password comes first, while no one is signed in, so isLogined shows that a refused
    // login leaves no session behind.
    net::ResultPtr wrong = login("13800000001", "654321");
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->codeValue(), 0);
    EXPECT_FALSE(wrong->message().isEmpty());
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());

    net::ResultPtr r = login("13800000001", "123456");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codeValue(), 0);
    // After the restart the login can only come from what was stored, not from memory.
    restart();
    ASSERT_TRUE(UserCenter::shareCenter().isLogined());
    EXPECT_EQ(UserCenter::shareCenter().userName(), QString("13800000001"));

    CallPtr p = profile();
    auto loaded = kit::unwrap<session::Profile>(p->response);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->userName, QString("张三"));
    EXPECT_EQ(loaded->mobile, QString("13800000001"));
    EXPECT_EQ(kit::intValue(loaded->isRealNameVerify), 1);
    EXPECT_EQ(loaded->creatTime, QString("2024-05-01 10:00:00"));
}

TEST_F(UserCenterSandboxTest, ExpiredAndSupersededTokensEndTheSession) {
    ASSERT_EQ(login("13800000001", "123456")->codeValue(), 0);
    const QString first = UserCenter::shareCenter().authToken();
    // Ends the session on the sandbox's side only, so the app learns of it through the next
    // answer.
    backend->control("POST", "/ctl/session", QVariantMap{{"token", first}, {"state", "expired"}});
    CallPtr expired = profile();
    EXPECT_EQ(expired->result->codeValue(), -2);
    EXPECT_FALSE(expired->response.isValid());
    // The code -2 signs the user out and opens the page checked on the next line.
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());
    EXPECT_EQ(ui.pages, QStringList{"S10017"});

    // Signed in again here and then on another device.
    ASSERT_EQ(login("13800000001", "123456")->codeValue(), 0);
    const QString mine = UserCenter::shareCenter().authToken();
    // The second login replaces the first token. Putting the older one back below makes this app
    // look like the device that was signed in before.
    ASSERT_EQ(login("13800000001", "123456")->codeValue(), 0);
    UserCenter::shareCenter().user()->authToken = mine;
    CallPtr elsewhere = profile();
    // A replaced session has its own code, -6 instead of -2, and leads to an alert, not to the
    // login page.
    EXPECT_EQ(elsewhere->result->codeValue(), -6);
    EXPECT_FALSE(UserCenter::shareCenter().isLogined());
    // The alert is checked only after a second has passed, which would also bring a second alert
    // to light.
    kit::test::advance(1);
    EXPECT_EQ(ui.systemAlerts.size(), 1);
}

TEST_F(UserCenterSandboxTest, SmsCodesAreSingleUseAndExpire) {
    net::VerifyCodeTask task;
    // Each send gets its own record, so the answers of the first and the second are not mixed up.
    auto send = [&] {
        auto call = std::make_shared<Call>();
        task.verifyCodeTaskWithParams({{"mobile", "13900000009"}, {"type", "1"}}, recorder(call));
        EXPECT_TRUE(wait(call));
        return call;
    };
    auto check = [&](const QString& code) {
        return post(net::VantoroHttpClient::shareClient(), "/common/checkcode/verify.json",
                    QVariantMap{{"mobile", "13900000009"}, {"checkCode", code}, {"type", 1}});
    };
    CallPtr sent = send();
    EXPECT_EQ(sent->result->flagValue(), 0);
    // Flag 2 refuses a second code so soon after the first; the code read below is therefore still
    // the first one.
    EXPECT_EQ(send()->result->flagValue(), 2);   // too soon
    const QString code = lastSmsCode("13900000009", "1");
    ASSERT_EQ(code.size(), 6);
    CallPtr first = check(code);
    ASSERT_TRUE(wait(first));
    EXPECT_EQ(first->result->flagValue(), 0);
    // The same code again: the first check has used it up, and flag 1 says so.
    CallPtr again = check(code);
    ASSERT_TRUE(wait(again));
    EXPECT_EQ(again->result->flagValue(), 1);

    // Moves the sandbox's clock instead of waiting: 61 seconds before the next send and an hour
    // before the new code is tried.
    backend->control("POST", "/ctl/clock", QVariantMap{{"advanceSeconds", 61}});
    send();
    const QString second = lastSmsCode("13900000009", "1");
    backend->control("POST", "/ctl/clock", QVariantMap{{"advanceSeconds", 3600}});
    CallPtr late = check(second);
    ASSERT_TRUE(wait(late));
    // A code that has run out gets the same flag as one already used, so the app cannot tell the
    // two apart.
    EXPECT_EQ(late->result->flagValue(), 1);
}

TEST_F(UserCenterSandboxTest, OrderCheckCodeNeedsASignedInUser) {
    net::VerifyCodeTask task;
    auto call = std::make_shared<Call>();
    task.orderCheckCodeTaskWithParams({{"patientId", "1001"}, {"extend", "1001_5002"}}, recorder(call));
    ASSERT_TRUE(wait(call));
    // Without a login the order code is refused with the same code as an expired session.
    EXPECT_EQ(call->result->codeValue(), -2);
    ASSERT_EQ(login("13800000001", "123456")->codeValue(), 0);
    call = std::make_shared<Call>();
    task.orderCheckCodeTaskWithParams({{"patientId", "1001"}, {"extend", "1001_5002"}}, recorder(call));
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), 0);
    // Order codes are filed under the patient, not a mobile number, and the extend text takes the
    // place of the type.
    EXPECT_EQ(lastSmsCode("patient:1001", "1001_5002").size(), 6);
}

TEST_F(UserCenterSandboxTest, ForcedUpdateFromTheVersionRecordClosesTheGate) {
    // 2.10 is above the app's 2.9 only when the parts are compared as numbers; as text it would
    // sort below and no update would be forced.
    backend->control("POST", "/ctl/version", QVariantMap{{"lowestVersion", "2.10"}, {"versionName", "2.10"}});
    kit::Bundle::setInfoValue("CFBundleShortVersionString", "2.9");
    // startVersionCheck returns a function, and the second pair of brackets runs it.
    app::AppHooks::startVersionCheck()();
    ASSERT_TRUE(kit::test::waitUntil([&] { return !ui.alerts.isEmpty(); }));
    EXPECT_EQ(ui.alerts[0].title, QString("提示"));
    auto call = std::make_shared<Call>();
    // With the gate closed, POST returns no operation, even for the version request itself.
    EXPECT_EQ(net::VantoroHttpClientNew::shareClient().POST("/common/version/getinfo.json", QVariantMap{},
                                                            recorder(call)),
              nullptr);
    ui.alerts[0].press("下载");
    EXPECT_EQ(ui.opened, QList<QUrl>{QUrl("https://store.example.test/app/patientapp")});
}

TEST_F(UserCenterSandboxTest, UploadsArriveSignedAndAnswerTheirFiles) {
    ASSERT_EQ(login("13800000001", "123456")->codeValue(), 0);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    net::UploadImageTask task;
    auto call = std::make_shared<Call>();
    // The picture goes in under "upload" as an image, and the task itself turns it into a file, a
    // PNG by the extension checked below.
    task.startTaskWithParams({{"upload", image}}, recorder(call));
    ASSERT_TRUE(wait(call));
    ASSERT_EQ(call->result->codeValue(), 0) << call->result->message().toStdString();
    auto files = net::DataTools::models<net::CommonUpload>(call->response);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0]->oriFileName, QString("20260302090000.png"));
    EXPECT_EQ(files[0]->fileExt, QString("png"));
    EXPECT_FALSE(files[0]->fileHostUrl.isEmpty());
    // The stored picture is served back at the address the answer gives.
    kit::HttpSession session;
    // The answer is a picture, so JSON parsing is switched off and the list of accepted content
    // types emptied; otherwise the session could refuse it.
    session.setParsesJson(false);
    session.setAcceptedContentTypes({});
    std::optional<kit::HttpResult> fetched;
    session.get(QUrl(files[0]->fileHostUrl + files[0]->filePath), {},
                [&](const kit::HttpResult& r) { fetched = r; });
    ASSERT_TRUE(kit::test::waitUntil([&] { return fetched.has_value(); }));
    ASSERT_TRUE(fetched->ok());
    const QImage back = QImage::fromData(fetched->body);
    EXPECT_EQ(back.size(), QSize(20, 20));
    // PNG loses nothing, so the colour has to match exactly.
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(UserCenterSandboxTest, AVersionTooLowUploadRunsTheStoreCheck) {
    kit::Bundle::setInfoValue("CFBundleVersion", "1.0");
    backend->control("POST", "/ctl/store", QVariantMap{{"version", "2.10"}, {"trackViewUrl", "https://store.example.test/app/2"}});
    // The lowest version alone is only a record; enforceLowest makes the sandbox refuse requests
    // from older apps such as this 1.0.
    backend->control("POST", "/ctl/version", QVariantMap{{"lowestVersion", "9.0"}, {"enforceLowest", true}});
    net::UploadImageTask task;
    auto call = std::make_shared<Call>();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    task.startTaskWithParams({{"upload", image}}, recorder(call));
    ASSERT_TRUE(wait(call));
    // -4 is the code for a version that is too low. It reaches the caller as usual, and the store
    // check runs beside it.
    EXPECT_EQ(call->result->codeValue(), -4);
    ASSERT_TRUE(kit::test::waitUntil([&] { return !ui.alerts.isEmpty(); }));
    // The title differs from that of the version record's alert, which shows that the store check
    // raised this one.
    EXPECT_EQ(ui.alerts[0].title, QString("提醒"));
    ui.alerts[0].press("现在更新");
    // The address is the one the store record gave, not one fixed in the app.
    EXPECT_EQ(ui.opened, QList<QUrl>{QUrl("https://store.example.test/app/2")});
}
