// Error messages the account pages show a moment after the reply (the own
// data page's failed save, the feedback page's failed uploads and unreadable
// files) belong to the visit: a person who left the page in that moment sees
// none of them over the next page.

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
    // None of `texts` showed since the history was last forgotten.
    void expectNoneShown(const QStringList& texts) {
        for (const QString& text : progressHistory())
            EXPECT_FALSE(texts.contains(text)) << text.toStdString() << " shown over " << topPageId().toStdString();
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

    fault(kProfileUpdate, QStringLiteral("status"));
    ASSERT_TRUE(tap(QStringLiteral("保存")));
    ASSERT_TRUE(waitForAnswer(kProfileUpdate));
    forgetProgressHistory();
    goBack();
    advance(1);
    EXPECT_EQ(topPageId(), QStringLiteral("S10054"));
    expectNoneShown({QStringLiteral("请求失败"), QStringLiteral("修改失败")});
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
        SCOPED_TRACE(c.what);
        open(QStringLiteral("S30007"));
        ASSERT_TRUE(tap(QStringLiteral("意见反馈")));
        advance(0.5);
        auto* page = screenAs<FeedBackViewController>();
        ASSERT_TRUE(page);
        ASSERT_TRUE(pickForFeedback(c.path));
        if (c.uploads) {
            ASSERT_TRUE(waitForAnswer(kFeedbackUpload, ++uploads));
        }
        ASSERT_TRUE(waitUntil([page] { return page->pendingUploads() == 0; }));
        letTheNetworkRun(100);
        // The verdict is in; its message is due half a second later.
        forgetProgressHistory();
        goBack();
        advance(1);
        EXPECT_EQ(topPageId(), QStringLiteral("S30007"));
        expectNoneShown({c.shown});
    }
}

} // namespace leftpage
