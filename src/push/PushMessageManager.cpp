/*
 * Keeps the notices of the user whose list is shown, counts the unread ones, and writes changed
 * lists to UserDefaults on a serial queue. A change marks the list dirty and queues
 * writePending(), which archives under m_mutex and writes after releasing it. Login and logout
 * swap the list; unsaved lists wait in m_setAside, notices for other users in m_foreign, and lists
 * being written in m_writing, so a load can find each of them. Methods ending in Locked need
 * m_mutex held, and unread observers are called after it is released.
 */
#include "PushMessageManager.h"

#include "NBPush.h"
#include "PushSession.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"

namespace {

std::mutex g_storeMutex;
// Call with g_storeMutex held. The first call also registers resetForTesting() with the app's
// state reset, once per process, before any store can exist.
std::unique_ptr<PushMessageManager>& sharedStore() {
    static std::unique_ptr<PushMessageManager> store;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "push message store", &PushMessageManager::resetForTesting);
    (void)registered;
    return store;
}

QString userKey(const QVariant& userId) {
    return PushMessageManager::storageKeyPrefix() + kit::stringValue(userId);
}

} // namespace

PushMessageManager& PushMessageManager::shareInstance() {
    std::lock_guard lock(g_storeMutex);
    auto& store = sharedStore();
    if (!store) store.reset(new PushMessageManager());
    return *store;
}

void PushMessageManager::resetForTesting() {
    std::lock_guard lock(g_storeMutex);
    // The destructor runs here, under the lock, and waits for the writer. References from
    // shareInstance() end with it; the next call builds a new store from the saved list.
    sharedStore().reset();
}

PushMessageManager::PushMessageManager()
    : m_writeQueue(std::make_unique<kit::SerialQueue>(QStringLiteral("push.messages.write"))) {
    PushMessage::registerArchiveClass();
    auto& center = kit::NotificationCenter::defaultCenter();
    m_logoutObserver = kit::ObserverToken(center.addObserver(
        QStringLiteral("LoginOutSuccessfullyNotification"), [this](const kit::Notification&) { usercenterLogout(); }));
    m_loginObserver = kit::ObserverToken(center.addObserver(
        QStringLiteral("LoginSuccessfullyNotification"), [this](const kit::Notification& n) { usercenterLogin(n); }));
    // At exit the last changes are written before the process goes.
    m_terminateObserver = kit::ObserverToken(center.addObserver(
        kit::Application::willTerminateNotification(), [this](const kit::Notification&) { waitForPendingWrites(); }));
    const PushSession::Info session = PushSession::current();
    // Without a signed-in user the owner stays empty and the list starts empty;
    // adoptSignedInUserLocked() fills both in later.
    if (session.isLogined) m_owner = kit::stringValue(session.userId);
    setAllMessages(readAllMessagesWithUserId(QVariant()));
}

PushMessageManager::~PushMessageManager() {
    // Nothing changed is lost: the last write runs before the store goes.
    waitForPendingWrites();
    m_loginObserver.reset();
    m_logoutObserver.reset();
    m_terminateObserver.reset();
    m_writeQueue.reset();
}

QList<std::shared_ptr<PushMessage>> PushMessageManager::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

qint64 PushMessageManager::unReadNumber() const {
    std::lock_guard lock(m_mutex);
    return m_unReadNumber;
}

void PushMessageManager::setUnReadNumberLocked(qint64 number, std::optional<qint64>& changed) {
    // Sets changed even when the number is the same, so replacing a list with an equal count still
    // reaches the observers. The call itself is left to notifyUnRead(), after the lock is gone.
    m_unReadNumber = number;
    changed = number;
}

void PushMessageManager::setUnReadNumber(qint64 number) {
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        setUnReadNumberLocked(number, changed);
    }
    notifyUnRead(changed);
}

void PushMessageManager::notifyUnRead(std::optional<qint64> changed) {
    if (!changed) return;
    QList<UnReadObserver> observers;
    {
        std::lock_guard lock(m_observerMutex);
        // Copied first, so an observer can add or remove observers while it is being called
        // without blocking on m_observerMutex.
        for (const auto& o : m_observers) observers.append(o.second);
    }
    for (const auto& o : observers) o(*changed);
}

int PushMessageManager::addUnReadObserver(UnReadObserver observer) {
    std::lock_guard lock(m_observerMutex);
    const int id = m_nextObserverId++;
    m_observers.append({id, std::move(observer)});
    return id;
}

void PushMessageManager::removeUnReadObserver(int id) {
    std::lock_guard lock(m_observerMutex);
    m_observers.removeIf([id](const QPair<int, UnReadObserver>& o) { return o.first == id; });
}

void PushMessageManager::addPush(const NBPush& push) {
    auto message = std::make_shared<PushMessage>(push.context().toMap());
    message->time = kit::stringValue(push.date);
    addMessage(message, push.loginUserId);
}

void PushMessageManager::storePush(const NBPush& push) {
    // The store is not put away (resetForTesting) while the notice goes in.
    std::lock_guard lock(g_storeMutex);
    auto& store = sharedStore();
    // shareInstance() can't be used here: it would lock g_storeMutex, which this thread already
    // holds.
    if (!store) store.reset(new PushMessageManager());
    store->addPush(push);
}

void PushMessageManager::addMessage(const std::shared_ptr<PushMessage>& message, const QVariant& ownerUserId) {
    if (!message) return;
    const QString owner = kit::isNull(ownerUserId) ? QString() : kit::stringValue(ownerUserId);
    // Whose it is cannot be told: it goes into no one's list.
    if (owner.isEmpty()) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        // Must come before the owner check. With no owner yet and user 42 signed in, a notice for
        // 42 would otherwise be taken for a foreign one and stay out of the list.
        adoptSignedInUserLocked(changed);
        if (owner != m_owner) {
            // Not the listed user's notice: kept for its own user only.
            m_foreign.append({owner, message});
            scheduleWriteLocked();
            return;
        }
        // Compares pointers, not contents: the same object is listed once, while two notices with
        // equal text both stay.
        if (m_listed.contains(message.get())) return;
        m_messages.prepend(message);
        m_listed.insert(message.get());
        if (!message->isRead) setUnReadNumberLocked(m_unReadNumber + 1, changed);
        saveAllMessagesLocked();
    }
    notifyUnRead(changed);
}

void PushMessageManager::removeMessage(const std::shared_ptr<PushMessage>& message) {
    if (!message) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        const bool listed = m_messages.removeAll(message) > 0;
        m_listed.remove(message.get());
        // Only a listed message counts; the count keeps matching the list.
        if (listed && !message->isRead) setUnReadNumberLocked(std::max<qint64>(0, m_unReadNumber - 1), changed);
        saveAllMessagesLocked();
    }
    notifyUnRead(changed);
}

void PushMessageManager::markRead(const std::shared_ptr<PushMessage>& message) {
    if (!message) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        // A second call changes nothing, so the count drops once per message.
        if (message->isRead) return;
        message->isRead = true;
        if (m_listed.contains(message.get())) setUnReadNumberLocked(std::max<qint64>(0, m_unReadNumber - 1), changed);
        saveAllMessagesLocked();
    }
    notifyUnRead(changed);
}

void PushMessageManager::syncMessages() {
    std::lock_guard lock(m_mutex);
    saveAllMessagesLocked();
}

void PushMessageManager::waitForPendingWrites() {
    // Never call this with m_mutex held: a queued writePending() needs that mutex to finish, and
    // both would wait for ever.
    if (m_writeQueue) m_writeQueue->waitUntilIdle();
}

void PushMessageManager::replaceListLocked(QList<std::shared_ptr<PushMessage>> list, std::optional<qint64>& changed) {
    m_messages = std::move(list);
    // The pointer set and the count are rebuilt from the list itself: three messages with one read
    // give 2. The list is not marked dirty, so one just loaded is not written back until it
    // changes.
    m_listed.clear();
    qint64 unread = 0;
    for (const auto& m : m_messages) {
        m_listed.insert(m.get());
        if (!m->isRead) ++unread;
    }
    setUnReadNumberLocked(unread, changed);
}

void PushMessageManager::adoptSignedInUserLocked(std::optional<qint64>& changed) {
    // A list made before anyone was known (the store can come before the
    // profile) belongs to whoever is signed in when it first takes a notice:
    // that user's stored messages join it, so the first write keeps them.
    if (!m_owner.isEmpty()) return;
    const PushSession::Info session = PushSession::current();
    const QString owner = kit::stringValue(session.userId);
    if (!session.isLogined || owner.isEmpty()) return;
    m_owner = owner;
    if (auto stored = storedMessagesLocked(owner)) {
        // Listed messages stay in front and the stored ones follow: [N] and stored [B, A] give [N,
        // B, A]. When nothing is stored, only the owner is set.
        QList<std::shared_ptr<PushMessage>> list = m_messages;
        for (const auto& m : *stored)
            if (!m_listed.contains(m.get())) list.append(m);
        replaceListLocked(std::move(list), changed);
        m_dirty = true;
        scheduleWriteLocked();
    }
}

void PushMessageManager::saveAllMessagesLocked() {
    m_dirty = true;
    scheduleWriteLocked();
}

void PushMessageManager::setAsideUnsavedLocked() {
    if (!m_dirty) return;
    // No write is queued here: wherever m_dirty is set, one is queued in the same locked step. The
    // list is filed under m_owner, so callers must run this before they change the owner or
    // replace the list.
    m_dirty = false;
    if (!m_owner.isEmpty()) m_setAside.insert(m_owner, m_messages);
}

void PushMessageManager::scheduleWriteLocked() {
    // Changes made before the writer starts share one write: ten notices in a row may queue a
    // single task.
    if (m_writeQueued || !m_writeQueue) return;
    m_writeQueued = true;
    m_writeQueue->async([this] { writePending(); });
}

void PushMessageManager::writePending() {
    // Everything changed up to now, as one write.
    QHash<QString, QVariantList> lists;
    auto& defaults = kit::UserDefaults::standard();
    {
        std::lock_guard lock(m_mutex);
        // Cleared in the same lock that gathers the lists: a change after this block queues a new
        // write instead of being missed.
        m_writeQueued = false;
        setAsideUnsavedLocked();
        // Archived under the lock: read flags change under it too.
        for (auto it = m_setAside.constBegin(); it != m_setAside.constEnd(); ++it) {
            QVariantList blocks;
            blocks.reserve(it.value().size());
            for (const auto& m : it.value()) blocks.append(m->archivedData());
            lists.insert(it.key(), blocks);
        }
        m_setAside.clear();
        // m_foreign is in order of arrival, so prepending each puts the latest first: F1 then F2
        // in front of stored [S] gives [F2, F1, S].
        for (const auto& [owner, message] : std::exchange(m_foreign, {})) {
            // Newest first, in front of what the user has stored.
            if (!lists.contains(owner)) {
                const QVariant stored = defaults.value(userKey(owner));
                lists.insert(owner, kit::isList(stored) ? stored.toList() : QVariantList());
            }
            lists[owner].prepend(message->archivedData());
        }
        // Until written, a load of these users reads them from here.
        m_writing = lists;
    }
    if (lists.isEmpty()) return;
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) defaults.setValue(userKey(it.key()), it.value());
    defaults.synchronize();
    std::lock_guard lock(m_mutex);
    m_writing.clear();
}

std::optional<QList<std::shared_ptr<PushMessage>>> PushMessageManager::storedMessagesLocked(const QString& owner) {
    // The newest form of the user's list: not yet handed to the writer, being
    // written, or in the store; with notices kept for the user meanwhile.
    std::optional<QList<std::shared_ptr<PushMessage>>> out;
    if (m_setAside.contains(owner)) {
        // An empty list set aside still counts as a result: a user who removed everything gets an
        // empty list, not the older stored one.
        out = m_setAside.value(owner);
    } else {
        const QVariant stored = m_writing.contains(owner) ? QVariant(m_writing.value(owner))
                                                          : kit::UserDefaults::standard().value(userKey(owner));
        if (kit::isList(stored) && !stored.toList().isEmpty()) {
            QList<std::shared_ptr<PushMessage>> list;
            for (const QVariant& block : stored.toList()) {
                // A block that does not read back is skipped; the rest still load.
                if (auto message = kit::KeyedUnarchiver::unarchiveObject<PushMessage>(block.toByteArray()))
                    list.append(message);
            }
            out = list;
        }
    }
    QList<std::shared_ptr<PushMessage>> newer;
    for (auto it = m_foreign.begin(); it != m_foreign.end();) {
        if (it->first == owner) {
            newer.prepend(it->second);
            it = m_foreign.erase(it);
        } else {
            ++it;
        }
    }
    if (!newer.isEmpty()) {
        // Taken from the writer's queue: they are written with the list now.
        out = newer + out.value_or(QList<std::shared_ptr<PushMessage>>());
        // The notices were erased from m_foreign above, so without this entry they would exist
        // only in the returned list and never reach the store.
        m_setAside.insert(owner, *out);
        scheduleWriteLocked();
    }
    return out;
}

std::optional<QList<std::shared_ptr<PushMessage>>>
PushMessageManager::readAllMessagesWithUserId(const QVariant& userId) const {
    QVariant id = userId;
    if (!id.isValid() || kit::isNull(id)) {
        const PushSession::Info session = PushSession::current();
        if (!session.isLogined) return std::nullopt;
        id = session.userId;
        if (kit::stringValue(id).isEmpty()) return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    // The load is const for callers, but it can move notices from m_foreign to m_setAside and
    // queue a write.
    return const_cast<PushMessageManager*>(this)->storedMessagesLocked(kit::stringValue(id));
}

void PushMessageManager::setAllMessages(const std::optional<QList<std::shared_ptr<PushMessage>>>& messages) {
    if (!messages) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        setAsideUnsavedLocked();
        replaceListLocked(*messages, changed);
    }
    notifyUnRead(changed);
}

void PushMessageManager::usercenterLogin(const kit::Notification& notification) {
    if (!kit::isMap(notification.object)) return;
    const QVariantMap reply = notification.object.toMap();
    const QVariant id = reply.value(QStringLiteral("userId"));
    // A reply that names no user (a profile save) changes no owner.
    const QString owner = kit::isAbsent(id) || kit::isNull(id) ? QString() : kit::stringValue(id);
    if (owner.isEmpty()) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        // Comes first, so that logging in again as the same user gets back a read flag changed a
        // moment ago, not the stored list without it.
        setAsideUnsavedLocked();
        const auto stored = storedMessagesLocked(owner);
        if (stored) {
            replaceListLocked(*stored, changed);
        } else if (owner != m_owner) {
            // A list made for another user, or for nobody, is never kept for
            // this one.
            replaceListLocked({}, changed);
        }
        m_owner = owner;
    }
    notifyUnRead(changed);
}

void PushMessageManager::usercenterLogout() {
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        // Has to run before m_owner is cleared, or user 42's unsaved notices would have no key to
        // be stored under.
        setAsideUnsavedLocked();
        replaceListLocked({}, changed);
        m_owner.clear();
    }
    notifyUnRead(changed);
}
