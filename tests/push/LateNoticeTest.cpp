// A surgery notice belongs to the user of the push login it came to. One
// that arrives late, after that user signed out (another account or nobody
// signed in now), lands in its owner's store only, whichever screen is on
// top: never in the list or the unread count of the account signed in now,
// nor in the list of whoever signs in next.

#include "ScreenTest.h"

#include "push/NBPush.h"
#include "push/NubixPushManager.h"
#include "push/PushMessage.h"
#include "push/PushMessageManager.h"
#include "session/Profile.h"
#include "session/UserCenter.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Testing.h"

namespace {

class LateNoticeTest : public apptest::ScreenTest {
protected:
    // Signs in and waits for the profile the home page loads: its user id.
    QString signedInAs(const QString& account) {
        if (!signIn(account)) return QString();
        advance(1);
        if (!waitUntil([] { return session::UserCenter::shareCenter().profile() != nullptr; })) return QString();
        return session::UserCenter::shareCenter().profile()->userId;
    }

    // A notice as the push client delivers it, on its own queue, from the
    // push login made for `owner`.
    void lateNotice(const QString& owner, const QString& title) {
        auto pushManager = std::make_shared<NubixPushManager>();
        pushManager->setLoginUserId(owner);
        auto push = std::make_shared<NBPush>();
        push->module = NubixPushManager::surgeryModule();
        push->setContext(QVariantMap{{"title", title}, {"message", "明早八点手术"}});
        push->date = qint64(1434067200000);
        kit::SerialQueue pushQueue(QStringLiteral("test.push"));
        pushQueue.async([pushManager, push] { pushManager->pushNotificationWithNbpush(push); });
        pushQueue.waitUntilIdle();
        kit::test::drainMain();
        kit::test::drainMain();
        advance(0.5);
    }

    static QStringList titles(const QList<std::shared_ptr<PushMessage>>& list) {
        QStringList out;
        for (const auto& m : list) out << m->title;
        return out;
    }
    QStringList listed() const { return titles(PushMessageManager::shareInstance().messages()); }
    // What the device keeps for `userId`.
    static QStringList storedFor(const QString& userId) {
        PushMessageManager::shareInstance().waitForPendingWrites();
        QStringList out;
        const QVariant stored = kit::UserDefaults::standard().value(PushMessageManager::storageKeyPrefix() + userId);
        for (const QVariant& block : stored.toList())
            if (auto m = kit::KeyedUnarchiver::unarchiveObject<PushMessage>(block.toByteArray())) out << m->title;
        return out;
    }
    // Brings `pageId` on top of the home page, as its opener would; the
    // surgery page shows its notices.
    bool onTop(const QString& pageId) {
        backToHome();
        if (topPageId() != QStringLiteral("S10000")) return false;
        if (pageId != QStringLiteral("S10000")) open(pageId);
        if (pageId == QStringLiteral("S300112") && !tap(QStringLiteral("手术消息"))) return false;
        return topPageId() == pageId;
    }
    void backToHome() {
        for (int i = 0; i < 3 && topPageId() != QStringLiteral("S10000"); ++i) {
            goBack();
            advance(0.5);
        }
    }
};

} // namespace

TEST_F(LateNoticeTest, ALateNoticeLandsInItsOwnersStoreOnlyWhicheverScreenIsOnTop) {
    const QString a = signedInAs(QStringLiteral("13800000001"));
    ASSERT_FALSE(a.isEmpty());
    signOut();
    const QString b = signedInAs(QStringLiteral("13800000003"));
    ASSERT_FALSE(b.isEmpty());
    ASSERT_NE(a, b);

    // Each screen that can be on top when a notice comes.
    const QStringList screens{QStringLiteral("S10000"), QStringLiteral("S300112"), QStringLiteral("S300113"),
                              QStringLiteral("S10017")};
    QStringList sent;
    for (const bool bSignedIn : {true, false}) {
        if (bSignedIn) {
            ASSERT_EQ(session::UserCenter::shareCenter().profile()->userId, b);
        } else {
            signOut();
            advance(1);
        }
        for (const QString& pageId : screens) {
            const QString who = bSignedIn ? QStringLiteral("B") : QStringLiteral("nobody");
            SCOPED_TRACE(QStringLiteral("%1 on top, %2 signed in").arg(pageId, who).toStdString());
            ASSERT_TRUE(onTop(pageId));

            const QString title = QStringLiteral("给A的通知 %1 %2").arg(pageId, who);
            lateNotice(a, title);
            sent.prepend(title);
            EXPECT_FALSE(listed().contains(title)) << "not in the list of the account signed in now";
            EXPECT_EQ(PushMessageManager::shareInstance().unReadNumber(), 0) << "nor counted unread for it";
            EXPECT_FALSE(seesText(title));
            EXPECT_TRUE(alertText().isEmpty()) << "nor an alert about someone else's surgery";
            EXPECT_EQ(storedFor(a), sent) << "kept for its owner";
            EXPECT_TRUE(storedFor(b).isEmpty());
            if (bSignedIn && pageId == QStringLiteral("S300112"))
                screenshot(QStringLiteral("S300112-late-notice-for-another-account"));
        }
    }

    // Whoever signs in next is handed none of them.
    backToHome();
    EXPECT_EQ(signedInAs(QStringLiteral("13800000003")), b);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(PushMessageManager::shareInstance().unReadNumber(), 0);
    signOut();
    advance(1);

    // Their owner finds them all, each unread, counted for the owner alone.
    EXPECT_EQ(signedInAs(QStringLiteral("13800000001")), a);
    EXPECT_EQ(listed(), sent);
    EXPECT_EQ(PushMessageManager::shareInstance().unReadNumber(), sent.size());
    open(QStringLiteral("S300112"));
    ASSERT_TRUE(tap(QStringLiteral("手术消息")));
    EXPECT_TRUE(seesText(sent.first()));
    screenshot(QStringLiteral("S300112-late-notices-for-their-owner"));
}
