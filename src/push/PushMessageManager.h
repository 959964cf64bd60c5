#pragma once
// The signed-in user's surgery notices, newest first, with the number of
// unread ones. Kept in the user-defaults store under a key per user, reloaded
// at login and emptied in memory at sign-out.
//
// The one place notices are stored: the push client hands every surgery push
// here (storePush) before anyone hears of it, with its owner, the user its push
// login was made for. A notice is listed (and counted unread) only when the
// list is its owner's; otherwise it is kept under its owner's key, also when
// nobody is signed in, and shows when the owner signs in next. Screens only
// read the list, mark read and delete.
//
// Notices arrive on push-client queues while screens read and change the
// store on the main thread: every operation holds the store's lock, so no
// notice is lost or listed twice.
//
// The list belongs to one user (its owner): the one signed in when it was
// loaded or named by the last login. Saves are not written at once: a change
// marks the owner's list unsaved and one write, on the store's own queue,
// takes everything changed until it runs (a burst of notices costs one
// write). Writes run in order and each replaces the file atomically.

#include "PushMessage.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"

class NBPush;

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PushMessageManager {
public:
    static QString storageKeyPrefix() { return QStringLiteral("keyForUserDefaultsForPushMessage"); }

    static PushMessageManager& shareInstance();
    // Tests: the next shareInstance() is a new store.
    static void resetForTesting();

    ~PushMessageManager();

    QList<std::shared_ptr<PushMessage>> messages() const;

    // A surgery push as it came to the push login of `push.loginUserId`: its
    // title and text from the context, its time from the push's date.
    void addPush(const NBPush& push);
    // The same into the shared store (made when there is none yet), from the
    // push client's queue: safe while a test or the exit puts the store away.
    static void storePush(const NBPush& push);
    // Stores a notice of `ownerUserId`: inserted at the front of the list
    // (once: a message already listed is not added again) and saved when the
    // list is that user's, otherwise only stored under that user's key, so a
    // notice arriving after sign-out or an account switch never lands in the
    // next user's list. A notice without an owner is nobody's and is dropped.
    void addMessage(const std::shared_ptr<PushMessage>& message, const QVariant& ownerUserId);
    // Removes the record wherever it occurs and saves.
    void removeMessage(const std::shared_ptr<PushMessage>& message);
    // Marks a listed message read, lowers the count and saves, in one step.
    void markRead(const std::shared_ptr<PushMessage>& message);
    void syncMessages();
    // Blocks until every change so far is written (tests, shutdown).
    void waitForPendingWrites();

    qint64 unReadNumber() const;
    void setUnReadNumber(qint64 number);
    // Observers of the unread count get each new value on the thread that
    // changed it (a push client's queue too, inside storePush: an observer
    // hands the value on and does not call shareInstance() there).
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
    // Marks the owner's list unsaved and queues a write when none is queued.
    void saveAllMessagesLocked();
    // Hands the current list to the writer as its owner's (before the list or
    // its owner changes).
    void setAsideUnsavedLocked();
    void scheduleWriteLocked();
    void writePending();
    void adoptSignedInUserLocked(std::optional<qint64>& changed);
    void replaceListLocked(QList<std::shared_ptr<PushMessage>> list, std::optional<qint64>& changed);
    std::optional<QList<std::shared_ptr<PushMessage>>> storedMessagesLocked(const QString& owner);
    void setUnReadNumberLocked(qint64 number, std::optional<qint64>& changed);
    void notifyUnRead(std::optional<qint64> changed);

    mutable std::recursive_mutex m_mutex;
    QList<std::shared_ptr<PushMessage>> m_messages;
    QSet<const PushMessage*> m_listed;   // the records in m_messages
    qint64 m_unReadNumber = 0;
    QString m_owner;                     // user id text; empty: nobody known yet

    // Unsaved state (under m_mutex): the list itself when m_dirty, lists set
    // aside for former owners, and notices for users whose list is not loaded.
    bool m_dirty = false;
    bool m_writeQueued = false;
    QHash<QString, QList<std::shared_ptr<PushMessage>>> m_setAside;
    QList<QPair<QString, std::shared_ptr<PushMessage>>> m_foreign;
    QHash<QString, QVariantList> m_writing;   // the lists the writer is writing now

    std::mutex m_observerMutex;
    int m_nextObserverId = 1;
    QList<QPair<int, UnReadObserver>> m_observers;

    kit::ObserverToken m_loginObserver;
    kit::ObserverToken m_logoutObserver;
    kit::ObserverToken m_terminateObserver;

    // Last: stopped (after finishing its writes) before anything it uses goes.
    std::unique_ptr<kit::SerialQueue> m_writeQueue;
};
