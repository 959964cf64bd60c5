// Feedback with pictures (S30010) against the sandbox: pictures from the
// album and the camera (drawn here, handed in through kit's picker stand-in)
// are uploaded one by one, the feedback carries their addresses, and the
// sandbox's database holds exactly what arrived; the checks, the nine-picture
// limit, files that cannot be sent, failed uploads and a left page.

#include "AccountScreenTest.h"

#include "account/FeedBackViewController.h"
#include "account/FeedbackPicture.h"
#include "session/UserCenter.h"

#include "kit/testing/UiTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/ImageView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

namespace {

const QString kUpload = QStringLiteral("/upload/commonupload");
const QString kSubmit = QStringLiteral("/common/feedback/submit.json");
const QString kEmail = QStringLiteral("联系邮箱（必填）");

struct FakeCamera : kit::CameraSource {
    kit::CameraAuthorization status = kit::CameraAuthorization::Authorized;
    kit::Image shot;
    kit::CameraAuthorization authorization() const override { return status; }
    void requestAccess(std::function<void(bool)> done) override { done(status == kit::CameraAuthorization::Authorized); }
    void capture(std::function<void(const kit::Image&)> done) override { done(shot); }
};

class FeedbackTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        kit::ImagePicker::setFileChooser([this](QWidget*, int maximum) {
            m_offered = maximum;
            return m_choice;
        });
    }
    void TearDown() override {
        kit::ImagePicker::setFileChooser({});
        kit::ImagePicker::setCameraSource(nullptr);
        AccountScreenTest::TearDown();
    }
    // A picture of ours: stripes in two colours, saved as PNG.
    QString picture(const QString& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(225, 87, 133));
        for (int x = 0; x < w; x += 40) p.fillRect(QRect(x, 0, 20, h), QColor(0, 177, 165));
        p.end();
        const QString path = m_dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    FeedBackViewController* page() const { return screenAs<FeedBackViewController>(); }
    void openPage() {
        open(QStringLiteral("S30007"));
        ASSERT_TRUE(tap(QStringLiteral("意见反馈")));
        advance(0.5);
        ASSERT_TRUE(page());
    }
    // The add item, then a choice of the sheet.
    bool chooseFromSheet(const QString& choice) {
        if (!page() || page()->gridItems().isEmpty()) return false;
        kit::Button* add = page()->gridItems().last();
        if (add->objectName() != QLatin1String("feedbackAddPicture") || !kit::test::tap(add)) return false;
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        return sheet && sheet->title() == QStringLiteral("请选择照片") && sheet->clickButton(choice);
    }
    // Picks `paths` from the album and waits until their uploads are answered.
    bool pickAndUpload(const QStringList& paths, int uploadsExpected) {
        m_choice = paths;
        const int before = int(requests(kUpload).size());
        if (!chooseFromSheet(QStringLiteral("手机相册"))) return false;
        if (uploadsExpected == 0) {
            // The files are read off the main thread; their verdict comes after.
            const bool read = waitUntil([this] { return page() && page()->pendingUploads() == 0; }, 10000);
            advance(0.6);
            letTheNetworkRun(100);
            return read;
        }
        const bool answered = waitForAnswer(kUpload, before + uploadsExpected);
        // A dropped upload may be sent again by the client: the page hears
        // of it once the client gives up.
        const bool heard = waitUntil([this] { return page() && page()->pendingUploads() == 0; }, 15000);
        advance(0.6);
        return answered && heard;
    }
    bool typeOpinion(const QString& text) { return kit::test::typeText(page()->opinionTextView(), text); }
    QVariantList storedFeedback() const {
        return sandbox().control("GET", QStringLiteral("/ctl/feedback")).json.toMap().value("feedback").toList();
    }
    int pictureCount() const {
        int n = 0;
        for (kit::Button* b : page()->gridItems()) n += b->objectName() == QLatin1String("feedbackPicture");
        return n;
    }

    QTemporaryDir m_dir;
    QStringList m_choice;
    int m_offered = -1;
};

TEST_F(FeedbackTest, PicturesAndTextArriveAsSentAndThePageGoesBack) {
    ASSERT_TRUE(signIn());
    advance(1);
    ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
    openPage();
    EXPECT_EQ(title(), QStringLiteral("意见反馈"));
    EXPECT_EQ(page()->mobileField()->text(), session::UserCenter::shareCenter().profile()->mobile);
    EXPECT_EQ(page()->opinionTextView()->text(), FeedBackViewController::prompt());
    // The add item shows our drawn picture, not a blank square.
    ASSERT_EQ(page()->gridItems().size(), 1);
    EXPECT_FALSE(page()->gridItems().first()->image(kit::ControlState::Normal).isNull());
    screenshot(QStringLiteral("S30010-empty"));

    const QString wide = picture(QStringLiteral("wide.png"), 2000, 1000);
    const QString small = picture(QStringLiteral("small.png"), 300, 200);
    ASSERT_TRUE(pickAndUpload({wide, small}, 2));
    EXPECT_EQ(m_offered, 9);
    EXPECT_EQ(pictureCount(), 2);
    EXPECT_EQ(page()->imagePatchArr().size(), 2);
    ASSERT_TRUE(typeOpinion(QStringLiteral("  挂号 很方便  ")));
    ASSERT_TRUE(type(kEmail, QStringLiteral("zhang.san@example.com")));
    screenshot(QStringLiteral("S30010-filled"));

    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitForAnswer(kSubmit));
    EXPECT_EQ(lastToast(), QStringLiteral("反馈成功"));
    advance(0.5);
    EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
    // The message stays over the page gone back to for its second.
    EXPECT_EQ(progressText(), QStringLiteral("反馈成功"));
    screenshot(QStringLiteral("S30007-feedback-sent"));

    const QVariantList stored = storedFeedback();
    ASSERT_EQ(stored.size(), 1);
    const QVariantMap row = stored.first().toMap();
    // Trimmed at both ends, the blanks inside kept.
    EXPECT_EQ(row.value("content").toString(), QStringLiteral("挂号 很方便"));
    EXPECT_EQ(row.value("email").toString(), QStringLiteral("zhang.san@example.com"));
    EXPECT_EQ(row.value("mobile").toString(), session::UserCenter::shareCenter().profile()->mobile);
    const QVariantList pictures = row.value("pictures").toList();
    ASSERT_EQ(pictures.size(), 2);
    // Scaled with their proportions kept, the longer side 960 at most.
    QSet<QString> sizes;
    for (const QVariant& p : pictures)
        sizes << QStringLiteral("%1x%2").arg(p.toMap().value("width").toInt()).arg(p.toMap().value("height").toInt());
    EXPECT_EQ(sizes, (QSet<QString>{QStringLiteral("960x480"), QStringLiteral("300x200")}));
}

TEST_F(FeedbackTest, ChecksComeBeforeAnyRequest) {
    openPage();
    const struct {
        QString opinion, email, shown;
    } cases[] = {
        {QStringLiteral("意见"), QString(), QStringLiteral("请正确输入邮箱，方便我们联系您")},
        {QStringLiteral("意见"), QStringLiteral("not-an-address"), QStringLiteral("请正确输入邮箱，方便我们联系您")},
        {QString(), QStringLiteral("a@b.cn"), QStringLiteral("请输入意见反馈")},
        {QStringLiteral("     "), QStringLiteral("a@b.cn"), QStringLiteral("请输入意见反馈")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        page()->opinionTextView()->setText(QString());
        if (!c.opinion.isEmpty()) { ASSERT_TRUE(typeOpinion(c.opinion)); }
        ASSERT_TRUE(retype(kEmail, c.email));
        ASSERT_TRUE(tap(QStringLiteral("提交")));
        EXPECT_EQ(lastToast(), c.shown);
    }
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kSubmit).isEmpty());
    // Signed out the feedback goes too, without pictures as an empty list.
    page()->opinionTextView()->setText(QString());
    ASSERT_TRUE(typeOpinion(QStringLiteral("好用")));
    ASSERT_TRUE(retype(kEmail, QStringLiteral("a@b.cn")));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    ASSERT_TRUE(waitForAnswer(kSubmit));
    EXPECT_EQ(sentBody(kSubmit).value("feedbackPic"), QVariant(QVariantList()));
    EXPECT_EQ(storedFeedback().size(), 1);
}

TEST_F(FeedbackTest, NinePicturesAtMostCountingUploadsAndTheCamera) {
    FakeCamera camera;
    QImage shot(1200, 1600, QImage::Format_RGB32);
    shot.fill(QColor(0, 177, 165));
    camera.shot = kit::Image(shot);
    kit::ImagePicker::setCameraSource(&camera);
    openPage();
    QStringList eight;
    for (int i = 0; i < 8; ++i) eight << picture(QStringLiteral("p%1.png").arg(i), 100 + i, 80);
    ASSERT_TRUE(pickAndUpload(eight, 8));
    EXPECT_EQ(pictureCount(), 8);
    // One place left: two picked are refused as a whole.
    ASSERT_TRUE(pickAndUpload({eight[0], eight[1]}, 0));
    EXPECT_EQ(m_offered, 1);
    EXPECT_EQ(lastToast(), QStringLiteral("最多只能上传9张图片"));
    EXPECT_EQ(int(requests(kUpload).size()), 8);
    // The camera fills the last place; the add item goes.
    ASSERT_TRUE(chooseFromSheet(QStringLiteral("拍照")));
    ASSERT_TRUE(waitForAnswer(kUpload, 9));
    advance(0.6);
    EXPECT_EQ(pictureCount(), 9);
    ASSERT_EQ(page()->gridItems().size(), 9);
    screenshot(QStringLiteral("S30010-nine"));
    // The preview shows the picture sent (the camera's, 720 × 960), not the
    // grid's small copy stretched over the screen.
    ASSERT_TRUE(kit::test::tap(page()->gridItems().at(8)));
    ASSERT_TRUE(page()->preview());
    auto* previewed = page()->preview()->findChild<kit::ImageView*>();
    ASSERT_NE(previewed, nullptr);
    EXPECT_EQ(previewed->image().pixels().size(), QSize(720, 960));
    EXPECT_GE(previewed->image().pixels().width(), previewed->frame().width());
    screenshot(QStringLiteral("S30010-preview-camera"));
    ASSERT_TRUE(kit::test::tapAt(page()->preview(), QPointF(10, 10)));
    advance(0.4);
    EXPECT_FALSE(page()->preview());
    // The preview deletes a picture and the add item comes back; the
    // preview fades out over 0.3 s and takes no second tap meanwhile.
    ASSERT_TRUE(kit::test::tap(page()->gridItems().first()));
    ASSERT_TRUE(page()->preview());
    EXPECT_DOUBLE_EQ(page()->preview()->alpha(), 1.0);
    screenshot(QStringLiteral("S30010-preview"));
    ASSERT_TRUE(tap(QStringLiteral("删 除")));
    EXPECT_EQ(pictureCount(), 8);
    EXPECT_EQ(page()->imagePatchArr().size(), 8);
    EXPECT_EQ(page()->gridItems().last()->objectName(), QStringLiteral("feedbackAddPicture"));
    EXPECT_FALSE(page()->preview());
    QPointer<kit::View> fading = page()->fadingPreview();
    ASSERT_TRUE(fading);
    EXPECT_DOUBLE_EQ(fading->alpha(), 0.0);
    advance(0.2);
    ASSERT_TRUE(fading);
    tap(QStringLiteral("删 除"));
    EXPECT_EQ(pictureCount(), 8);
    advance(0.2);
    EXPECT_TRUE(!fading || !fading->isVisible());

    // A tap beside the picture closes the preview the same way, deleting nothing.
    ASSERT_TRUE(kit::test::tap(page()->gridItems().first()));
    QPointer<kit::View> shown = page()->preview();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(kit::test::tapAt(shown, QPointF(10, 10)));
    EXPECT_FALSE(page()->preview());
    advance(0.2);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    advance(0.2);
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_EQ(pictureCount(), 8);
}

TEST_F(FeedbackTest, FilesThatCannotBeSentSayWhy) {
    openPage();
    QByteArray big(30 * 1024 * 1024, 'x');
    const struct {
        QString path, shown;
    } cases[] = {
        {file(QStringLiteral("notes.png"), "just some text, not a picture"), QStringLiteral("所选文件不是图片，请重新选择")},
        {file(QStringLiteral("huge.png"), big), QStringLiteral("图片过大，请选择20MB以内的图片")},
        {file(QStringLiteral("empty.png"), QByteArray()), QStringLiteral("图片文件为空，请重新选择")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ASSERT_TRUE(pickAndUpload({c.path}, 0));
        EXPECT_EQ(lastToast(), c.shown);
    }
    EXPECT_TRUE(requests(kUpload).isEmpty());
    EXPECT_EQ(pictureCount(), 0);
    // Camera access refused: the alert, nothing taken.
    FakeCamera camera;
    camera.status = kit::CameraAuthorization::Denied;
    kit::ImagePicker::setCameraSource(&camera);
    ASSERT_TRUE(chooseFromSheet(QStringLiteral("拍照")));
    EXPECT_EQ(alertText(), QStringLiteral("无法拍照\n请在iPhone的’设置-隐私-相机’选项中,允许访问你的相机"));
    ASSERT_TRUE(pressAlertButton(QStringLiteral("关闭")));
}

TEST_F(FeedbackTest, FailedUploadsAddNothingAndLateRepliesAreDropped) {
    openPage();
    const QString pic = picture(QStringLiteral("a.png"), 200, 200);
    const struct {
        const char* what;
        QString kind;
        QVariantMap more;
        QString shown;
    } cases[] = {
        {"500", "status", {}, QStringLiteral("请求失败")},
        {"not JSON", "unparsable", {}, QStringLiteral("请求失败")},
        {"dropped", "drop", {}, QStringLiteral("请求失败")},
        {"refused without message", "flag", {}, QStringLiteral("上传失败")},
        {"no list", "reply", {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}}, QStringLiteral("上传失败")},
        {"no address", "reply",
         {{"reply", QVariantMap{{"code", "0"}, {"flag", "0"}, {"data", QVariantList{QVariantMap{{"filePath", "/x.png"}}}}}}},
         QStringLiteral("图片上传失败,请稍后再试.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFaults();
        fault(kUpload, c.kind, c.more);
        ASSERT_TRUE(pickAndUpload({pic}, 1));
        EXPECT_EQ(lastToast(), c.shown);
        EXPECT_EQ(pictureCount(), 0);
    }
    clearFaults();
    ASSERT_TRUE(pickAndUpload({pic}, 1));
    EXPECT_EQ(pictureCount(), 1);

    // An upload still under way: the submit waits for it.
    fault(kUpload, "reply", {{"delayMs", 800}, {"reply", QVariantMap{{"code", "0"}, {"flag", "0"}}}});
    m_choice = {pic};
    ASSERT_TRUE(chooseFromSheet(QStringLiteral("手机相册")));
    ASSERT_TRUE(waitUntil([&] { return page()->pendingUploads() == 1; }, 3000));
    ASSERT_TRUE(typeOpinion(QStringLiteral("好")));
    ASSERT_TRUE(retype(kEmail, QStringLiteral("a@b.cn")));
    ASSERT_TRUE(tap(QStringLiteral("提交")));
    EXPECT_EQ(lastToast(), QStringLiteral("图片正在上传，请稍后提交"));
    // Leaving drops the upload's reply: the page comes back empty.
    goBack();
    advance(0.5);
    letTheNetworkRun(1200);
    openPage();
    EXPECT_EQ(pictureCount(), 0);
    EXPECT_EQ(page()->pendingUploads(), 0);
    EXPECT_EQ(page()->opinionTextView()->text(), FeedBackViewController::prompt());
    letTheNetworkRun(200);
    EXPECT_TRUE(requests(kSubmit).isEmpty());
}

TEST(FeedbackPictureSize, LongerSideAtMost960ProportionsKept) {
    const struct {
        QSize in, out;
    } cases[] = {
        {{2000, 1000}, {960, 480}}, {{1000, 2000}, {480, 960}}, {{960, 960}, {960, 960}},
        {{961, 10}, {960, 10}},     {{300, 200}, {300, 200}},   {{5000, 1}, {960, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(account::feedbackUploadSize(c.in), c.out);
}

} // namespace
