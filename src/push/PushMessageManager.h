#pragma once
// The signed-in user's surgery notices, newest first, with the number of
// unread ones. Kept in the user-defaults store under a key per user, reloaded
// at login and emptied in memory at sign-out.
//
// Notices arrive on push-client queues while screens read and change the
// store on the main thread: every operation holds the store's lock, and
// saves happen under it too, so no notice is lost, stored twice, or written
// back out of order.

#include "PushMessage.h"

#include "kit/foundation/NotificationCenter.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>

class PushMessageManager {
public:
    static QString storageKeyPrefix() { return QStringLiteral("keyForUserDefaultsForPushMessage"); }

    static PushMessageManager& shareInstance();
    // Tests: the next shareInstance() is a new store.
    static void resetForTesting();

    ~PushMessageManager();

    QList<std::shared_ptr<PushMessage>> messages() const;

    // Inserts at the front (once: a message already listed is not added
    // again) and saves.
    void addMessage(const std::shared_ptr<PushMessage>& message);
    // Removes the record wherever it occurs and saves.
    void removeMessage(const std::shared_ptr<PushMessage>& message);
    // Marks a listed message read, lowers the count and saves, in one step.
    void markRead(const std::shared_ptr<PushMessage>& message);
    void syncMessages();

    qint64 unReadNumber() const;
    void setUnReadNumber(qint64 number);
    // Observers of the unread count get each new value on the thread that
    // changed it.
    using UnReadObserver = std::function<void(qint64)>;
    int addUnReadObserver(UnReadObserver observer);
    void removeUnReadObserver(int id);

    void usercenterLogin(const kit::Notification& notification);
    void usercenterLogout();

    // The stored messages of a user (nothing given: the signed-in user);
    // empty optional when nothing is stored.
    std::optional<QList<std::shared_ptr<PushMessage>>> readAllMessagesWithUserId(const QVariant& userId) const;
    void setAllMessages(const std::optional<QList<std::shared_ptr<PushMessage>>>& messages);

private:
    PushMessageManager();
    void saveAllMessagesLocked();
    void setUnReadNumberLocked(qint64 number, std::optional<qint64>& changed);
    void notifyUnRead(std::optional<qint64> changed);

    mutable std::recursive_mutex m_mutex;
    QList<std::shared_ptr<PushMessage>> m_messages;
    qint64 m_unReadNumber = 0;

    std::mutex m_observerMutex;
    int m_nextObserverId = 1;
    QList<QPair<int, UnReadObserver>> m_observers;

    kit::ObserverToken m_loginObserver;
    kit::ObserverToken m_logoutObserver;
};
