#pragma once
// Receives what the push and system-notice modules deliver, fetches the
// offline system messages, stores every surgery push in the message store
// for the user of its push login, then posts it as the application notice
// "NubixPushNubixNotifyNotification" (object: the NBPush), on the module
// queue that delivered it.

#include "NBPushModuleDelegate.h"
#include "NBSystemNoticeDelegate.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>

class NBPushModule;
class NBSystemNoticeModule;

class NubixPushManager : public NBPushModuleDelegate,
                         public NBSystemNoticeDelegate,
                         public std::enable_shared_from_this<NubixPushManager> {
public:
    static QString surgeryModule() { return QStringLiteral("moss_tower_push_surgery_msg"); }
    static QString notifyNotification() { return QStringLiteral("NubixPushNubixNotifyNotification"); }

    void setPushModule(const std::shared_ptr<NBPushModule>& module);
    void setSystemNoticeModule(const std::shared_ptr<NBSystemNoticeModule>& module);
    std::shared_ptr<NBPushModule> pushModule() const;
    std::shared_ptr<NBSystemNoticeModule> systemNoticeModule() const;
    // The user id of the push login this manager's modules serve; every push
    // it routes carries it.
    void setLoginUserId(const QVariant& userId);
    QVariant loginUserId() const;
    // Stops listening to both modules and lets them go.
    void detachModules();

    void nbPushModuleDidReceivePush(NBPushModule& module, const std::shared_ptr<NBPush>& push) override;
    void nbSystemNoticeMuduleDidReceiveSystemOfflineMessage(NBSystemNoticeModule& module,
                                                            const std::shared_ptr<NBRange>& range) override;
    void nbSystemNoticeMuduleDidReceiveSystemOfflineMessageList(NBSystemNoticeModule& module,
                                                                const std::shared_ptr<NBList>& list) override;

    void pushNotificationWithNbpush(const std::shared_ptr<NBPush>& push);
    void didReceiveBasePush(const std::shared_ptr<NBPush>& push, const QString& notificationName);
    void postNotification(const QString& name, const QVariant& object);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<NBPushModule> m_pushModule;
    std::shared_ptr<NBSystemNoticeModule> m_systemNoticeModule;
    QVariant m_loginUserId;
};
