// The upload client: its own headers and sign, multipart form, session codes.

#include "CoreFixture.h"
#include "TestKeys.h"

#include "net/CommonUpload.h"
#include "net/DataTools.h"
#include "net/Encoding.h"
#include "net/UploadImageTask.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientHZ.h"
#include "session/UserCenter.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"

#include <QImage>

using namespace coretest;

namespace {

// Uploads go through UploadImageTask, as the app's own do, and are judged by what the stub
// back-end received. A started task has to outlive the helper that starts it, so the fixture owns
// them all until the test object is destroyed.
class VantoroHttpClientHZTest : public CoreFixture {
protected:
    // Returns as soon as the upload has started; the Call is filled in later by recorder, so wait
    // on it before reading its result or response.
    CallPtr upload(const QVariant& picture) {
        auto call = std::make_shared<Call>();
        m_tasks.push_back(std::make_unique<net::UploadImageTask>());
        m_tasks.back()->startTaskWithParams({{"upload", picture}}, recorder(call));
        return call;
    }
    // The fill is needed because a QImage built from a size alone holds uninitialised pixels.
    static QImage picture(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    std::vector<std::unique_ptr<net::UploadImageTask>> m_tasks;
};

// Lower-cased so that it compares equal to what signedDigest gives back.
QString tokenMd5(const QString& text) { return net::Encoding::MD5(text).toLower(); }

} // namespace

// Each upload is waited for before the next one starts, so requests 0, 1 and 2 are surely the
// signed-out, the signed-in and the last upload.
TEST_F(VantoroHttpClientHZTest, AnUploadCarriesItsHeadersOnePartAndSignsOnlyTheToken) {
    stub->handler = [](const StubRequest&) {
        return json(R"({"code":0,"flag":0,"data":[{"uuid":"u1","filePath":"/f/1.png",)"
                    R"("fileHostUrl":"https://files.test","oriFileName":"a.png","fileSize":"12"}]})");
    };
    CallPtr signedOut = upload(picture(10, 10));
    ASSERT_TRUE(wait(signedOut));
    signIn("T0K");
    // The hospital header follows this setting for each request: CAMPUS_9 while it is set, and the
    // built-in value again in the third upload, after the key is removed. The key has to keep this
    // exact spelling.
    kit::UserDefaults::standard().setValue("hospitalFalg", "CAMPUS_9");
    CallPtr signedIn = upload(picture(2000, 100));
    ASSERT_TRUE(wait(signedIn));
    kit::UserDefaults::standard().remove("hospitalFalg");
    ASSERT_TRUE(wait(upload(picture(1, 1))));

    const StubRequest& out = stub->requests[0];
    EXPECT_EQ(out.target, QByteArray("/upload/commonupload?type=8"));
    EXPECT_EQ(out.header("User-Agent"), QString("iphone"));
    EXPECT_EQ(out.header("os-type"), QString("iOS"));
    EXPECT_EQ(out.header("os-version"), QString("8.000000"));
    EXPECT_EQ(out.header("Accept"), QString("application/json"));
    EXPECT_EQ(out.header("app-version"), out.header("version"));
    EXPECT_EQ(out.header("hospital"), QString("QHEXXGZ_HJGLVUMS_JOPNPN"));
    EXPECT_FALSE(out.has("authentication"));
    EXPECT_TRUE(out.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // Only the token is signed here, not the multipart body. With nobody signed in, the text is
    // the literal "_(null)", while the main clients sign a bare "_" after the body; with T0K it is
    // "_T0K".
    EXPECT_EQ(signedDigest(out.header("sign")), tokenMd5("_(null)"));
    EXPECT_TRUE(out.body.contains("name=\"upload\"; filename=\"20260302090000.png\""));
    EXPECT_TRUE(out.body.contains("Content-Type: image/png"));
    // The picture went in as a QImage, so these signature bytes show that it was encoded as PNG on
    // the way.
    EXPECT_TRUE(out.body.contains("\x89PNG"));

    const StubRequest& in = stub->requests[1];
    EXPECT_EQ(in.header("authentication"), QString("T0K"));
    EXPECT_EQ(in.header("hospital"), QString("CAMPUS_9"));
    EXPECT_EQ(signedDigest(in.header("sign")), tokenMd5("_T0K"));
    EXPECT_EQ(stub->requests[2].header("hospital"), QString("QHEXXGZ_HJGLVUMS_JOPNPN"));

    auto files = net::DataTools::models<net::CommonUpload>(signedIn->response);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0]->fileHostUrl + files[0]->filePath, QString("https://files.test/f/1.png"));
    // The reply carries the size as the string "12"; the model turns it into a number.
    EXPECT_EQ(files[0]->fileSize, 12);
}

// Two differences from the main clients: JSON labelled text/html is still parsed, where they
// answer -8888, and a closed version gate on the main client does not hold an upload back.
TEST_F(VantoroHttpClientHZTest, HtmlRepliesAreReadAndTheGateDoesNotApply) {
    stub->handler = [](const StubRequest&) {
        StubReply r = json(R"({"code":0,"flag":0,"data":[]})");
        r.contentType = "text/html;charset=UTF-8";
        return r;
    };
    net::VantoroHttpClient::shareClient().setAppVersionTooLow(true);
    CallPtr call = upload(picture(4, 4));
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), 0);
    // Checked apart from the list, because an invalid QVariant would also turn into an empty one.
    EXPECT_TRUE(call->response.isValid());
    EXPECT_TRUE(call->response.toList().isEmpty());
}

TEST_F(VantoroHttpClientHZTest, ARepliedValueThatIsNoObjectIsAFailedRequest) {
    // JSON that is not an object carries no envelope: the upload fails
    // ("请求失败", -8888) with the value as the response, and no session
    // code is acted on.
    signIn("T2");
    struct Case {
        QByteArray body;
        QVariant response;
    };
    // The second and third rows hold -6 and "-2", which would act on the session if they stood as
    // the code of an object. Inside an array or as a bare string they must do nothing.
    const Case cases[] = {
        {"[]", QVariantList()},
        {R"([{"code":-6}])", QVariantList{QVariantMap{{"code", -6}}}},
        {R"("-2")", QString("-2")},
        {"42", 42},
        {"null", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        stub->handler = [&c](const StubRequest&) { return json(c.body); };
        auto call = std::make_shared<Call>();
        // Posts through the client itself, so the envelope and the response are seen without
        // UploadImageTask in between.
        net::VantoroHttpClientHZ::shareClient().POST(
            QStringLiteral("/upload/commonupload?type=8"), QVariantMap(),
            [](QList<kit::HttpFilePart>& form) { form.append({QStringLiteral("upload"), QStringLiteral("a.png"), QStringLiteral("image/png"), QByteArray("x")}); },
            recorder(call));
        ASSERT_TRUE(wait(call));
        EXPECT_EQ(call->calls, 1);
        ASSERT_TRUE(call->result);
        EXPECT_EQ(call->result->codeValue(), -8888);
        EXPECT_EQ(call->result->message(), QString("请求失败"));
        if (c.response.isValid()) EXPECT_EQ(call->response, c.response);
        else EXPECT_TRUE(call->response.isNull());
    }
    EXPECT_TRUE(ui.pages.isEmpty());
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
}

// On -2 this client goes back ("<") and opens the login page but leaves the user signed in,
// whereas the main clients sign out. Only -6 ends the session here.
TEST_F(VantoroHttpClientHZTest, SessionCodesGoBackAndOpenTheLoginPage) {
    signIn("T1");
    stub->handler = [](const StubRequest&) { return json(R"({"code":-2})"); };
    CallPtr notSignedIn = upload(picture(1, 1));
    ASSERT_TRUE(wait(notSignedIn));
    EXPECT_EQ(ui.pages, (QStringList{"<", "S10017"}));
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());

    // The code arrives as a string this time and must count just like the number.
    stub->handler = [](const StubRequest&) { return json(R"({"code":"-6"})"); };
    CallPtr elsewhere = upload(picture(1, 1));
    ASSERT_TRUE(wait(elsewhere));
    EXPECT_EQ(elsewhere->result->codeValue(), -6);
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    // The page list is not cleared between the uploads, so the second pair follows the first.
    EXPECT_EQ(ui.pages, (QStringList{"<", "S10017", "<", "S10017"}));
    // The alert waits on the test clock, so it appears only once the clock is moved.
    kit::test::advance(1.0);
    ASSERT_EQ(ui.systemAlerts.size(), 1);
    EXPECT_EQ(ui.systemAlerts[0].left, QString("好"));
}

TEST_F(VantoroHttpClientHZTest, VersionTooLowRunsTheForcedStoreCheck) {
    // One stub plays both servers: the store lookup gets a version far above the app's, and any
    // other path gets -4.
    stub->handler = [](const StubRequest& r) {
        if (r.path() == "/lookup")
            return json(R"({"results":[{"version":"99.0","trackViewUrl":"https://store.test/app/id925190111"}]})");
        return json(R"({"code":-4})");
    };
    CallPtr call = upload(picture(1, 1));
    ASSERT_TRUE(wait(call));
    EXPECT_EQ(call->result->codeValue(), -4);
    // The alert depends on the lookup, a second request that the upload's Call knows nothing
    // about, so it has to be waited for separately.
    ASSERT_TRUE(kit::test::waitUntil([&] { return !ui.alerts.isEmpty(); }));
    EXPECT_EQ(ui.alerts[0].title, QString("提醒"));
    EXPECT_EQ(ui.alerts[0].message, QString("您的版本过低，已经无法使用，请立即更新！"));
    EXPECT_EQ(ui.alerts[0].left, QString("现在更新"));
    // No second button: the user is offered the update and nothing else.
    EXPECT_TRUE(ui.alerts[0].right.isEmpty());
    ui.alerts[0].press("现在更新");
    EXPECT_EQ(ui.opened, QList<QUrl>{QUrl("https://store.test/app/id925190111")});
    EXPECT_EQ(stub->requests.last().target, QByteArray("/lookup?id=925190111"));
}
