// The message detail screen (S300113) shows a stored notice and deletes it
// on request; opened through the router of the running app.

#include "ScreenTest.h"

#include "push/MessageDetailViewController.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

namespace {

class MessageDetailTest : public apptest::ScreenTest {
protected:
    // The signed-in user and the empty store come before the base set-up, so whatever that starts
    // already sees user 42.
    void SetUp() override {
        PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });
        PushMessageManager::resetForTesting();
        apptest::ScreenTest::SetUp();
    }
    // The reverse order of SetUp: the base fixture ends while the provider still answers, and only
    // then are the store and the provider put back.
    void TearDown() override {
        apptest::ScreenTest::TearDown();
        PushMessageManager::resetForTesting();
        PushSession::setProvider(nullptr);
    }
};

TEST_F(MessageDetailTest, ShowsTheMessageAndDeletesItOnlyWhenConfirmed) {
    // Built in the kit's current time zone, so 17:00 falls on 12 June there, wherever the test
    // runs.
    const qint64 at = QDateTime(QDate(2015, 6, 12), QTime(17, 0), kit::currentTimeZone()).toMSecsSinceEpoch();
    auto message = std::make_shared<PushMessage>(
        QVariantMap{{"title", "手术通知"}, {"message", "明早八点手术"}, {"time", QString::number(at)}});
    auto& store = PushMessageManager::shareInstance();
    // Stored under the id the provider reports, which is why it counts as unread for the current
    // user.
    store.addMessage(message, QStringLiteral("42"));
    ASSERT_EQ(store.unReadNumber(), 1);

    open("S300113", {{"message", kit::wrap(message)}});
    auto* screen = screenAs<MessageDetailViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(title(), "手术通知");
    EXPECT_TRUE(seesText("2015-06-12"));
    EXPECT_TRUE(seesText("明早八点手术"));
    screenshot("S300113-message");

    // Cancelling comes first, since the same message must survive it for the second round to
    // delete: the store still holds one and the screen stays on top.
    ASSERT_TRUE(tap("删除"));
    EXPECT_EQ(alertText(), "\n删除后将无法恢复，您是否确认删除？");
    ASSERT_TRUE(pressAlertButton("取消"));
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(store.messages().size(), 1);
    EXPECT_EQ(topPageId(), "S300113");

    ASSERT_TRUE(tap("删除"));
    ASSERT_TRUE(pressAlertButton("删除"));
    // Gives the screen time to close before the top page is checked.
    advance(1);
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);
    EXPECT_EQ(topPageId(), "S10000") << "back to the page below";

    // Opened again without a message: nothing is shown.
    open("S300113");
    EXPECT_TRUE(screen->titleLab()->text().isEmpty());
    EXPECT_TRUE(screen->textView()->text().isEmpty());
}

} // namespace
