#pragma once
// The publish-subscribe module's one listener.

#include <QList>
#include <memory>

class NBList;
class NBPubSubMessage;
class NBPubSubModule;

class NBPubSubModuleDelegate {
public:
    virtual ~NBPubSubModuleDelegate() = default;
    virtual void nbPubSubModuleDidReceivedMessages(NBPubSubModule&, const QList<std::shared_ptr<NBPubSubMessage>>&) {}
    // A page of NBPubSubRange items.
    virtual void nbPubSubModuleDidReceiveOfflineRanges(NBPubSubModule&, const std::shared_ptr<NBList>&) {}
};
