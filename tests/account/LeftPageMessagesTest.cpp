// Error messages the account pages show a moment after the reply (the own
// data page's failed save, the feedback page's failed uploads and unreadable
// files) belong to the visit: a person who left the page in that moment sees
// none of them over the next page, while one who stayed sees it. Both wait
// on the app's clock past the moment the message is due.

#include "AccountScreenTest.h"

#include "account/FeedBackViewController.h"
#include "account/PersonViewController.h"
#include "session/UserCenter.h"

#include "kit/testing/UiTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePicker.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace leftpage {

const QString kProfileGet = QStringLiteral("/user/profile/getinfo.json");
const QString kProfileUpdate = QStringLiteral("/user/profile/updateinfo.json");
const QString kFeedbackUpload = QStringLiteral("/upload/commonupload");

class LeftPageMessagesTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        kit::ImagePicker::setFileChooser([this](QWidget*, int) { return m_choice; });
    }
    void TearDown() override {
        kit::ImagePicker::setFileChooser({});
        AccountScreenTest::TearDown();
    }
    // Whether one of `texts` showed since the history was last forgotten.
    bool anyShown(const QStringList& texts) const {
        for (const QString& text : progressHistory())
            if (texts.contains(text)) return true;
        return false;
    }
    // The reply is in and its message due half a second later: the person
    // leaves the page or stays on it while a second passes on the app's
    // clock; the message shows only to one who stayed.
    void expectShownOnlyWithinTheVisit(bool leaves, const QString& page, const QString& before, const QStringList& texts) {
        forgetProgressHistory();
        if (leaves) goBack();
        else advance(1);
        EXPECT_EQ(topPageId(), leaves ? before : page);
        EXPECT_EQ(anyShown(texts), !leaves) << progressHistory().join("|").toStdString();
        if (!leaves) goBack();
    }
    // The feedback page from settings, and `path` picked from the album.
    bool pickForFeedback(const QString& path) {
        auto* page = screenAs<FeedBackViewController>();
        if (!page || page->gridItems().isEmpty()) return false;
        m_choice = {path};
        if (!kit::test::tap(page->gridItems().last())) return false;
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        return sheet && sheet->clickButton(QStringLiteral("手机相册"));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    QStringList m_choice;
};

TEST_F(LeftPageMessagesTest, AFailedOwnDataSaveSaysNothingOnceThePageIsLeft) {
    ASSERT_TRUE(signIn(QStringLiteral("13800000004"), seededPassword()));
    advance(1.5);
    ASSERT_TRUE(waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; }));
    letTheNetworkRun(200);
    fault(kProfileUpdate, QStringLiteral("status"));
    int saves = 0;
    for (const bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the page left" : "the page kept");
        open(QStringLiteral("S10054"));
        const int loads = int(requests(kProfileGet).size());
        open(QStringLiteral("S30008"), {{"needReload", false}});
        ASSERT_TRUE(waitForAnswer(kProfileGet, loads + 1));
        auto* page = screenAs<PersonViewController>();
        ASSERT_TRUE(page);
        kit::Button* sexRow = nullptr;
        for (kit::Button* b : kit::test::findViews<kit::Button>())
            if (b->objectName() == QLatin1String("personSexRow")) sexRow = b;
        ASSERT_TRUE(sexRow && kit::test::tap(sexRow));
        ASSERT_TRUE(kit::ActionSheet::topSheet() && kit::ActionSheet::topSheet()->clickButton(QStringLiteral("男")));
        advance(0.5);
        ASSERT_TRUE(retype(QStringLiteral("请输入真实的姓名"), QStringLiteral("王小明")));
        ASSERT_TRUE(retype(QStringLiteral("请输入真实的身份证号"), QStringLiteral("110101199003071233")));

        ASSERT_TRUE(tap(QStringLiteral("保存")));
        ASSERT_TRUE(waitForAnswer(kProfileUpdate, ++saves));
        expectShownOnlyWithinTheVisit(leaves, QStringLiteral("S30008"), QStringLiteral("S10054"),
                                      {QStringLiteral("请求失败"), QStringLiteral("修改失败")});
    }
}

TEST_F(LeftPageMessagesTest, FeedbackUploadAndFileErrorsSayNothingOnceThePageIsLeft) {
    ASSERT_TRUE(signIn());
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor(0, 177, 165));
    const QString picture = m_dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(image.save(picture, "PNG"));
    const struct {
        const char* what;
        QString path;
        bool uploads;
        QString shown;
    } cases[] = {
        {"a failed upload", picture, true, QStringLiteral("请求失败")},
        {"a file that is no picture", writeFile(QStringLiteral("notes.png"), "just text"), false,
         QStringLiteral("所选文件不是图片，请重新选择")},
    };
    fault(kFeedbackUpload, QStringLiteral("status"));
    int uploads = 0;
    for (const auto& c : cases) {
        for (const bool leaves : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (leaves ? ", the page left" : ", the page kept"));
            open(QStringLiteral("S30007"));
            ASSERT_TRUE(tap(QStringLiteral("意见反馈")));
            advance(0.5);
            auto* page = screenAs<FeedBackViewController>();
            ASSERT_TRUE(page);
            ASSERT_TRUE(pickForFeedback(c.path));
            if (c.uploads) {
                ASSERT_TRUE(waitForAnswer(kFeedbackUpload, ++uploads));
            }
            // The picture is read and its upload answered: the verdict is in.
            ASSERT_TRUE(waitUntil([page] { return page->pendingUploads() == 0; }));
            expectShownOnlyWithinTheVisit(leaves, QStringLiteral("S30010"), QStringLiteral("S30007"), {c.shown});
        }
    }
}

} // namespace leftpage
