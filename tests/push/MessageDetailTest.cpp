// The message detail screen shows a stored notice and deletes it on request.

#include "push/MessageDetailViewController.h"
#include "push/PushMessageManager.h"
#include "push/PushSession.h"

#include "ui/VTAlertView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

#include <gtest/gtest.h>

TEST(MessageDetailTest, ShowsTheMessageAndDeletesItOnlyWhenConfirmed) {
    kit::UserDefaults::resetStandard();
    PushSession::setProvider([] { return PushSession::Info{true, QStringLiteral("tok"), QStringLiteral("42")}; });
    PushMessageManager::resetForTesting();
    ui::VTAlertView::reset();

    const qint64 at = QDateTime(QDate(2015, 6, 12), QTime(17, 0), kit::currentTimeZone()).toMSecsSinceEpoch();
    auto message = std::make_shared<PushMessage>(
        QVariantMap{{"title", "手术通知"}, {"message", "明早八点手术"}, {"time", QString::number(at)}});
    auto& store = PushMessageManager::shareInstance();
    store.addMessage(message);
    ASSERT_EQ(store.unReadNumber(), 1);

    auto screen = std::make_shared<MessageDetailViewController>();
    screen->setParameters({{"message", kit::wrap(message)}});
    screen->view();
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->title(), QStringLiteral("手术通知"));
    EXPECT_EQ(screen->titleLab()->text(), QStringLiteral("手术通知"));
    EXPECT_EQ(screen->timeLab()->text(), QStringLiteral("2015-06-12"));
    EXPECT_EQ(screen->textView()->text(), QStringLiteral("明早八点手术"));

    screen->deleteButton()->sendActions();
    ASSERT_EQ(ui::VTAlertView::records().size(), 1);
    const auto record = ui::VTAlertView::records().first();
    EXPECT_EQ(record.message, QStringLiteral("删除后将无法恢复，您是否确认删除？"));
    EXPECT_EQ(record.leftButton, QStringLiteral("删除"));
    EXPECT_EQ(record.rightButton, QStringLiteral("取消"));
    ASSERT_TRUE(ui::VTAlertView::pressButton(QStringLiteral("取消")));
    EXPECT_EQ(store.messages().size(), 1);

    screen->deleteMessage();
    ASSERT_TRUE(ui::VTAlertView::pressButton(QStringLiteral("删除")));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.unReadNumber(), 0);

    // Opened again without a message: nothing is shown.
    screen->setParameters({});
    screen->viewWillAppear(false);
    EXPECT_TRUE(screen->titleLab()->text().isEmpty());
    EXPECT_TRUE(screen->textView()->text().isEmpty());

    ui::VTAlertView::reset();
    PushMessageManager::resetForTesting();
    PushSession::setProvider(nullptr);
}
