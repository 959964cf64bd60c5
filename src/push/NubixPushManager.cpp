/*
 * Brings live and offline pushes onto one path. A live push arrives from the push module; an
 * offline range is answered with a query, whose page comes back as a list, and its push-type items
 * are rebuilt as NBPush. Both kinds then go through pushNotificationWithNbpush(), which filters by
 * module, adds the user id, stores and posts. m_mutex guards only the two module pointers and the
 * user id, and is released before a module, the store or the notification center is called.
 */
#include "NubixPushManager.h"

#include "NBDebugLog.h"
#include "NBList.h"
#include "NBPush.h"
#include "NBPushModule.h"
#include "NBRange.h"
#include "NBSystemNoticeModule.h"
#include "NBSystemOfflineMessage.h"
#include "PushMessageManager.h"

#include "kit/foundation/NotificationCenter.h"

void NubixPushManager::setPushModule(const std::shared_ptr<NBPushModule>& module) {
    {
        std::lock_guard lock(m_mutex);
        m_pushModule = module;
    }
    if (module) module->setNbPushModuleDelegate(weak_from_this());
}

void NubixPushManager::setSystemNoticeModule(const std::shared_ptr<NBSystemNoticeModule>& module) {
    {
        std::lock_guard lock(m_mutex);
        m_systemNoticeModule = module;
    }
    // shared_from_this() throws unless a shared_ptr already owns the manager, so this can't be
    // called from its constructor or on a plain stack object.
    if (module) module->addDelegate(shared_from_this(), &module->moduleQueue());
}

std::shared_ptr<NBPushModule> NubixPushManager::pushModule() const {
    std::lock_guard lock(m_mutex);
    return m_pushModule;
}

std::shared_ptr<NBSystemNoticeModule> NubixPushManager::systemNoticeModule() const {
    std::lock_guard lock(m_mutex);
    return m_systemNoticeModule;
}

void NubixPushManager::setLoginUserId(const QVariant& userId) {
    std::lock_guard lock(m_mutex);
    m_loginUserId = userId;
}

QVariant NubixPushManager::loginUserId() const {
    std::lock_guard lock(m_mutex);
    return m_loginUserId;
}

void NubixPushManager::detachModules() {
    std::shared_ptr<NBPushModule> push;
    std::shared_ptr<NBSystemNoticeModule> notices;
    {
        // Taken out under the lock and called after it. A second call finds both pointers null and
        // does nothing.
        std::lock_guard lock(m_mutex);
        push.swap(m_pushModule);
        notices.swap(m_systemNoticeModule);
    }
    if (push) push->setNbPushModuleDelegate({});
    // The notice module holds its listeners strongly; leaving it breaks the cycle.
    if (notices) notices->removeDelegate(this);
}

void NubixPushManager::nbPushModuleDidReceivePush(NBPushModule&, const std::shared_ptr<NBPush>& push) {
    pushNotificationWithNbpush(push);
}

void NubixPushManager::nbSystemNoticeMuduleDidReceiveSystemOfflineMessage(NBSystemNoticeModule& module,
                                                                          const std::shared_ptr<NBRange>& range) {
    nb::debugLog(QStringLiteral("%1--%2").arg(QStringLiteral("offline range"), QString::fromLatin1(Q_FUNC_INFO)));
    // An end id of 0 or below means nothing to fetch: a range of 5 to 0 sends no query.
    if (!range || kit::intValue(range->endId) <= 0) return;
    // Without a start the server gives the range from its beginning.
    module.querySystemOfflineMessageWithStartId(range->startId, range->endId);
}

void NubixPushManager::nbSystemNoticeMuduleDidReceiveSystemOfflineMessageList(NBSystemNoticeModule&,
                                                                              const std::shared_ptr<NBList>& list) {
    nb::debugLog(QStringLiteral("%1--%2").arg(QStringLiteral("offline page"), QString::fromLatin1(Q_FUNC_INFO)));
    if (!list) return;
    for (const auto& item : list->itemsOf<NBSystemOfflineMessage>()) {
        if (item->type != NBSystemOfflineMessage::kPushType) continue;
        pushNotificationWithNbpush(NBResponse::modelObjectWithDict<NBPush>(item->json()));
    }
}

void NubixPushManager::pushNotificationWithNbpush(const std::shared_ptr<NBPush>& push) {
    if (!push || push->module != surgeryModule()) return;
    // Has to be set before storePush(), which files the notice by this id. If its text is empty
    // the store drops the notice, but the notification below is still posted.
    push->loginUserId = loginUserId();
    // Stored here, for the user of the push login it came to, before any
    // screen hears of it: screens only show the store and alert.
    PushMessageManager::storePush(*push);
    didReceiveBasePush(push, notifyNotification());
}

void NubixPushManager::didReceiveBasePush(const std::shared_ptr<NBPush>& push, const QString& notificationName) {
    postNotification(notificationName, kit::wrap(push));
}

void NubixPushManager::postNotification(const QString& name, const QVariant& object) {
    kit::NotificationCenter::defaultCenter().post(name, object);
}
