#include "PushMessageManager.h"

#include "PushSession.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/UserDefaults.h"

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<PushMessageManager>& instance() {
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
    std::lock_guard lock(g_instanceMutex);
    auto& store = instance();
    if (!store) store.reset(new PushMessageManager());
    return *store;
}

void PushMessageManager::resetForTesting() {
    std::lock_guard lock(g_instanceMutex);
    instance().reset();
}

PushMessageManager::PushMessageManager() {
    PushMessage::registerArchiveClass();
    auto& center = kit::NotificationCenter::defaultCenter();
    m_logoutObserver = kit::ObserverToken(center.addObserver(
        QStringLiteral("LoginOutSuccessfullyNotification"), [this](const kit::Notification&) { usercenterLogout(); }));
    m_loginObserver = kit::ObserverToken(center.addObserver(
        QStringLiteral("LoginSuccessfullyNotification"), [this](const kit::Notification& n) { usercenterLogin(n); }));
    setAllMessages(readAllMessagesWithUserId(QVariant()));
}

PushMessageManager::~PushMessageManager() = default;

QList<std::shared_ptr<PushMessage>> PushMessageManager::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

qint64 PushMessageManager::unReadNumber() const {
    std::lock_guard lock(m_mutex);
    return m_unReadNumber;
}

void PushMessageManager::setUnReadNumberLocked(qint64 number, std::optional<qint64>& changed) {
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

void PushMessageManager::addMessage(const std::shared_ptr<PushMessage>& message) {
    if (!message) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        if (m_messages.contains(message)) return;
        m_messages.prepend(message);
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
        if (message->isRead) return;
        message->isRead = true;
        if (m_messages.contains(message)) setUnReadNumberLocked(std::max<qint64>(0, m_unReadNumber - 1), changed);
        saveAllMessagesLocked();
    }
    notifyUnRead(changed);
}

void PushMessageManager::syncMessages() {
    std::lock_guard lock(m_mutex);
    saveAllMessagesLocked();
}

void PushMessageManager::saveAllMessagesLocked() {
    const QVariant userId = PushSession::current().userId;
    if (kit::stringValue(userId).isEmpty()) return;
    QVariantList blocks;
    for (const auto& m : m_messages) blocks.append(m->archivedData());
    auto& defaults = kit::UserDefaults::standard();
    defaults.setValue(userKey(userId), blocks);
    defaults.synchronize();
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
    const QVariant stored = kit::UserDefaults::standard().value(userKey(id));
    if (!kit::isList(stored) || stored.toList().isEmpty()) return std::nullopt;
    QList<std::shared_ptr<PushMessage>> out;
    for (const QVariant& block : stored.toList()) {
        // A block that does not read back is skipped; the rest still load.
        if (auto message = kit::KeyedUnarchiver::unarchiveObject<PushMessage>(block.toByteArray())) out.append(message);
    }
    return out;
}

void PushMessageManager::setAllMessages(const std::optional<QList<std::shared_ptr<PushMessage>>>& messages) {
    if (!messages) return;
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        m_messages = *messages;
        qint64 unread = 0;
        for (const auto& m : m_messages)
            if (!m->isRead) ++unread;
        setUnReadNumberLocked(unread, changed);
    }
    notifyUnRead(changed);
}

void PushMessageManager::usercenterLogin(const kit::Notification& notification) {
    if (!kit::isMap(notification.object)) return;
    const QVariantMap reply = notification.object.toMap();
    if (!reply.contains(QStringLiteral("userId"))) return;
    setAllMessages(readAllMessagesWithUserId(reply.value(QStringLiteral("userId"))));
}

void PushMessageManager::usercenterLogout() {
    std::optional<qint64> changed;
    {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
        setUnReadNumberLocked(0, changed);
    }
    notifyUnRead(changed);
}
